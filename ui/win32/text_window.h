// The text windows of the start and license dialogs: the rich-edit control that takes
// the place of the start dialog's edit control, and the plain-text showing of the
// script's texts.
#pragma once

#include "platform/system_types.h"

// Replaces the dialog's control controlId by a read-only rich-edit control of the
// same id, place, tab position and font, with room for 4,194,304 characters. Returns
// the new window, or null when no rich-edit window could be made: the old control
// then stays and serves as the text window.
HWND ReplaceByRichEdit(HWND dialog, int controlId);

// Shows text (HTML) in window as plain text (ui/html_plain_text.h). The HTML text
// view takes this place when installerState.textView / licenseView are made; until
// then both stay null and the dialogs call this.
void ShowPlainText(HWND window, const char *text);
