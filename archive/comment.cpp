// Archive::GetComment: the archive comment, which is the installer's script.
#include "archive/archive.h"

#include "platform/charset.h"
#include "platform/memory.h"
#include "platform/strings.h"
#include "run/error_handler.h"

namespace {

// Bit 0x01 of a comment sub-block's fileAttr: the text is UTF-16 little-endian.
const uint32 kCommentUtf16 = 0x01;
// An old-style comment block stands behind the marker and the 13-byte main header.
const uint32 kOldCommentOffset = kMarkerSize + kMainHeaderSize;

}  // namespace

bool Archive::GetComment(Array<byte> *text) {
  text->size = 0;
  if (!hasComment)
    return false;
  SavedPosition saved(this);
  int64 savedCur = curBlockPos;
  int64 savedNext = nextBlockPos;
  uint32 savedType = curHeaderType;
  if ((mainHead.flags & kMainOldComment) != 0) {
    // The old form's text is never read: such an archive has no script.
    Seek(static_cast<int64>(sfxSize) + kOldCommentOffset, FILE_BEGIN);
    ReadHeader();
  } else {
    Seek(static_cast<int64>(sfxSize) + kMarkerSize + mainHead.headSize, FILE_BEGIN);
    if (SearchSubBlock("CMT") != 0)
      ReadCommentText(text);
  }
  curBlockPos = savedCur;
  nextBlockPos = savedNext;
  curHeaderType = savedType;
  return text->size != 0;
}

// The "CMT" sub-block just found, as text in the ANSI code page; empty when its data
// cannot be read. UTF-16 text stops at its first zero unit (an odd last byte is
// dropped) and is converted into at most 4 bytes per unit.
void Archive::ReadCommentText(Array<byte> *text) {
  if (!ReadSubData(text, nullptr)) {
    text->size = 0;
    return;
  }
  if ((subHead.fileAttr & kCommentUtf16) == 0)
    return;
  size_t units = text->size / 2;
  wchar *wide = static_cast<wchar *>(Alloc((units + 1) * sizeof(wchar)));
  if (wide == nullptr)
    OutOfMemory();
  RawToWide(text->buffer, wide, units);
  wide[units] = 0;
  size_t ansiSize = units * 4 + 1;
  text->size = 0;
  if (!text->Add(ansiSize))
    OutOfMemory();
  char *ansi = reinterpret_cast<char *>(text->buffer);
  ansi[0] = 0;
  WideToChar(wide, ansi, ansiSize);
  ansi[ansiSize - 1] = 0;
  Free(wide);
  text->size = StrLen(ansi);
}
