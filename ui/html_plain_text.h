// The texts of the start and license dialogs are HTML. Until the HTML text view shows
// them, they are shown as plain text made by this simple reading: tags are dropped,
// line and paragraph tags become line breaks, list items start with "- ", the common
// entities become their characters, and runs of white space become one blank, as a
// browser would show them.
#pragma once

#include "platform/system_types.h"

// Writes the plain text of html into out (outSize bytes, at least 1), cut at
// outSize - 1 bytes and always terminated. Lines end in CR LF. The result is never
// longer than html, so a buffer of StrLen(html) + 1 bytes always suffices.
void HtmlToPlainText(const char *html, char *out, size_t outSize);
