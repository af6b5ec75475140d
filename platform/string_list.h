// An append-only list of narrow strings, each with an optional wide form, kept in
// three buffers however many strings it holds.
#pragma once

#include "platform/array.h"

class StringList {
 public:
  // Offset of the new string in data.
  size_t AddString(const char *str, const wchar *strW = nullptr);
  // The next string and its wide form (null when it has none); false and a null
  // narrow pointer at the end.
  bool GetString(char **str, wchar **strW);
  // The next narrow string, or null at the end.
  char *GetString();
  // Copies the next string (at most maxLength characters) and its wide form (empty
  // when it has none); false at the end or when str is null.
  bool GetStringCopy(char *str, wchar *strW, size_t maxLength);
  void Rewind();
  void Reset();

  Array<char> data;
  size_t readPos = 0;
  Array<wchar> dataW;
  size_t readPosW = 0;
  Array<uint32> widePos;
  size_t wideItem = 0;
  size_t count = 0;
};
