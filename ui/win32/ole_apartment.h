// The dialog thread as an OLE apartment for the whole run: the shell's folder picker
// in its new style, auto-completion and the HTML text views need one.
#pragma once

// OleInitialize on the calling thread; false when it failed (the run goes on without).
bool EnterOleApartment();
// OleUninitialize, when EnterOleApartment succeeded.
void LeaveOleApartment();
