// Taking path strings apart: name part, extension, folder part, root, separators and
// the version suffix of stored names. Plain NUL-terminated strings in caller-owned
// buffers; no state.
//
// Both '\' and '/' are separators wherever a path is taken apart; ':' is the drive
// separator. Narrow functions step through the string by characters (the multi-byte
// rule of platform/charset.h), so that the second byte of a double-byte character is
// never taken for a separator or a dot; wide functions step by UTF-16 units.
#pragma once

#include "platform/charset.h"  // kNameBufferSize: 1023 characters plus the terminator
#include "platform/system_types.h"

inline bool IsPathDiv(int c) { return c == '\\' || c == '/'; }
inline bool IsDriveDiv(int c) { return c == ':'; }

// The component that starts at p ends at *end (a separator or the terminator). True
// when it is made only of dots and blanks and holds at least two dots: ".." and the
// forms the system may take for it ("...", ".. ", ". .").
template <class C>
inline bool IsParentReference(const C *p, const C **end) {
  size_t dots = 0;
  bool onlyDots = true;
  for (; *p != 0 && !IsPathDiv(*p); p++) {
    if (*p == '.')
      dots++;
    else if (*p != ' ')
      onlyDots = false;
  }
  *end = p;
  return onlyDots && dots >= 2;
}

// The position just after the last separator. With no separator: after the first two
// characters when the second is ':' and the first is a single-byte character ("C:file"
// gives "file"), else the start.
char *PointToName(const char *path);
wchar *PointToNameW(const wchar *path);

// The position of the last character; the start for an empty path.
char *PointToLastChar(const char *path);
wchar *PointToLastCharW(const wchar *path);

// The position of the last '.' within the name part, or null.
char *GetExt(const char *path);
wchar *GetExtW(const wchar *path);

// True when GetExt finds a dot and the text after it equals ext (given without the
// dot), ignoring case.
bool CmpExt(const char *path, const char *ext);

// When pathW is present and not empty: whether it holds '*' or '?'. Otherwise whether
// path is present and holds one of them.
bool IsWildcard(const char *path, const wchar *pathW);

// Copies everything before the name part, the last separator included, into out of
// outSize units (cut when it does not fit, always terminated).
void GetFilePath(const char *path, char *out, size_t outSize);
void GetFilePathW(const wchar *path, wchar *out, size_t outSize);

// Cuts off the name part in place: "file" -> "", "\file" -> "\", "C:file" -> "C:",
// "C:\file" -> "C:\", "C:\dir\file" -> "C:\dir", "dir\" -> "dir".
void RemoveNameFromPath(char *path);
void RemoveNameFromPathW(wchar *path);

// Appends '\' when the path is empty or does not end in '\'. False, and the path
// unchanged, when the buffer of size units has no room for it.
bool AddEndSlash(char *path, size_t size);
bool AddEndSlashW(wchar *path, size_t size);

// True when the first character, upper-cased, is a letter A-Z and the second is ':'.
bool IsDiskLetter(const char *path);

// The root of a drive path ("C:\", the letter as written) or of a network path
// ("\\server\share\", or the whole path when the share has no '\' after it) into out
// of outSize bytes; empty for any other path and for "\\server" without a share.
void GetPathRoot(const char *path, char *out, size_t outSize);

// Turns every '/' into '\'. With a destination other than the source, the source is
// copied first; when it does not fit in destSize, the destination is made empty and
// returned as it is. Without a destination the source is changed in place.
// Returns the destination, or the source.
char *UnixSlashToDos(char *src, char *dest, size_t destSize);
wchar *UnixSlashToDosW(wchar *src, wchar *dest, size_t destSize);

// The file-version number after the last ';' of a stored name ("name;3" gives 3; 0
// when there is no ';' or no digit after it). The wide name, when given and holding a
// ';', supplies the number only when the narrow one gave 0. With truncate both names
// are cut at their ';'.
int ParseVersionFileName(char *name, wchar *nameW, bool truncate);
