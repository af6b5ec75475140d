// What the error handler needs from the user interface: the start dialog shown after
// a fatal error, and the Retry/Cancel question of a failed write. The Win32 backend
// works on the start dialog and message boxes; the headless backend has no windows
// and answers from a policy the caller sets.
#pragma once

// Called by FatalExit after closeState, extractionRunning and fatalErrorShown are
// set. With a start dialog (dialogWindow): the Install button reads "Close", the
// dialog is shown, pressed at once when there is nothing to show (no script and no
// log), and messages are dispatched until the user has closed it (cancelState 2).
// Without one it returns at once.
void ShowDialogAfterFatalError();

// A Retry/Cancel box with an exclamation icon over messageBoxOwner; true for Retry.
bool AskRetryCancel(const char *text, const char *caption);
