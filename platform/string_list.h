// An append-only list of narrow strings, each with an optional wide form, kept in
// three buffers however many strings it holds.
#pragma once

#include "platform/array.h"

class StringList {
 public:
  // Appends str, and strW as its wide form when strW is not null or empty. False
  // when memory ran out; the list is then as it was.
  [[nodiscard]] bool AddString(const char *str, const wchar *strW = nullptr);
  // The next string and its wide form (null when it has none); false and a null
  // narrow pointer at the end. strW may be null when the wide form is not wanted.
  bool GetString(char **str, wchar **strW);
  // The next narrow string, or null at the end.
  char *GetString();
  // Copies the next string and its wide form (empty when it has none; strW may be
  // null); false at the end or when str is null. maxLength is the size of each
  // buffer: at most maxLength - 1 characters, always terminated.
  bool GetStringCopy(char *str, wchar *strW, size_t maxLength);
  // Reading starts again at the first string.
  void Rewind();
  // Rewind, free the three buffers, count 0.
  void Reset();

  Array<char> data;
  size_t readPos = 0;
  Array<wchar> dataW;
  size_t readPosW = 0;
  Array<uint32> widePos;
  size_t wideItem = 0;
  size_t count = 0;
};
