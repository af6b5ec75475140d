// The string and memory functions of the program: it has no C runtime, so these are
// its own. Narrow text is in the ANSI code page, wide text UTF-16; all NUL-terminated.
#pragma once

#include "platform/system_types.h"

size_t StrLen(const char *s);
char *StrCpy(char *dest, const char *src);
char *StrCat(char *dest, const char *src);
// Copies at most n bytes and stops after the terminator; never pads, and a copy cut
// at n is not terminated.
char *StrNCpy(char *dest, const char *src, size_t n);
// First / last occurrence of c; the terminator is never found.
char *StrChr(const char *s, int c);
char *StrRChr(const char *s, int c);
char *StrPBrk(const char *s, const char *set);
// Equality tests: 0 when equal, -1 for any difference.
int StrCmp(const char *a, const char *b);
int StrNCmp(const char *a, const char *b, size_t n);
int MemCmp(const void *a, const void *b, size_t n);
// Locale-aware comparison ignoring case: negative, 0 or positive.
int StrIComp(const char *a, const char *b);
int StrNIComp(const char *a, const char *b, size_t n);

void *MemSet(void *dest, int value, size_t n);
void *MemCpy(void *dest, const void *src, size_t n);
void *MemMove(void *dest, const void *src, size_t n);

// wvsprintfA formatting; returns the length of the result. The caller sizes dest
// (the system call writes at most 1024 bytes).
int SPrintf(char *dest, const char *format, ...);
bool IsDigit(int c);
// Decimal digits from the start; no sign, no white space; 32-bit wrap-around.
int AToI(const char *s);

size_t WcsLen(const wchar *s);
wchar *WcsCpy(wchar *dest, const wchar *src);
wchar *WcsCat(wchar *dest, const wchar *src);
wchar *WcsNCpy(wchar *dest, const wchar *src, size_t n);
wchar *WcsChr(const wchar *s, wchar c);
wchar *WcsRChr(const wchar *s, wchar c);
wchar *WcsPBrk(const wchar *s, const wchar *set);
int WToI(const wchar *s);

// Multi-byte stepping: the position after the character at p.
char *CharNextDbcs(const char *p);
// First / last single-byte character equal to c, stepping by characters.
char *StrChrDbcs(const char *s, int c);
char *StrRChrDbcs(const char *s, int c);

// s, or an empty string for null (usable as an empty wide string too).
const char *NullToEmpty(const char *s);
const wchar *NullToEmpty(const wchar *s);
