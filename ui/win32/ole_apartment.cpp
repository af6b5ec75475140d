// EnterOleApartment and LeaveOleApartment. Apart from the rest: the OLE headers
// declare names of their own that clash with the program's.
#include "ui/win32/ole_apartment.h"

#include <ole2.h>

namespace {

bool oleInitialized;

}  // namespace

bool EnterOleApartment() {
  if (!oleInitialized)
    oleInitialized = SUCCEEDED(OleInitialize(nullptr));
  return oleInitialized;
}

void LeaveOleApartment() {
  if (oleInitialized)
    OleUninitialize();
  oleInitialized = false;
}
