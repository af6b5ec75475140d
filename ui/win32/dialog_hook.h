// Translation, scaling and mirroring of dialogs through the messages block. Every
// dialog procedure calls DialogHook first with its own template name.
#pragma once

#include "platform/system_types.h"
#include "ui/message_table.h"

// WM_SETFONT (sent while the dialog is created, before its controls): ApplyRtlLayout.
// WM_INITDIALOG: TranslateDialog. Other messages: nothing.
void DialogHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                const char *templateName);

// Translates the caption and the control texts of dialog (kind 1, the template name
// as context) and scales the dialog and its controls by the template's size factors,
// the translation of the empty text: "X*Y" in percent.
void TranslateDialog(const MessageTable *table, HWND dialog, const char *templateName);

// Lays window and the controls created after this call out right to left when the
// table says so.
void ApplyRtlLayout(const MessageTable *table, HWND window);

// The size factors of a template's translation text: the leading digits before and
// after '*'; 100 and 100 when there is no '*'.
void ParseSizeFactors(const char *text, int *x, int *y);
