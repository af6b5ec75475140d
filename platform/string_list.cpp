// StringList: narrow strings one after the other in data, their wide forms in dataW,
// and for each string that has a wide form its offset in widePos, so that reading
// back pairs them up without storing anything for strings without one.
#include "platform/string_list.h"

#include "platform/strings.h"

bool StringList::AddString(const char *str, const wchar *strW) {
  size_t pos = data.size;
  size_t length = StrLen(str) + 1;
  bool wide = strW != nullptr && strW[0] != 0;
  size_t posW = dataW.size;
  size_t lengthW = wide ? WcsLen(strW) + 1 : 0;
  if (!data.Add(length)) return false;
  if (wide && (!dataW.Add(lengthW) || !widePos.Push(static_cast<uint32>(pos)))) {
    data.size = pos;
    dataW.size = posW;
    return false;
  }
  MemCpy(&data[pos], str, length);
  if (wide) MemCpy(&dataW[posW], strW, lengthW * sizeof(wchar));
  count++;
  return true;
}

// The wide form is consumed with its string even when the caller does not want it,
// so that the next string is paired with the right one.
bool StringList::GetString(char **str, wchar **strW) {
  wchar *wide = nullptr;
  if (readPos >= data.size) {
    *str = nullptr;
    if (strW != nullptr) *strW = nullptr;
    return false;
  }
  *str = &data[readPos];
  if (wideItem < widePos.size && widePos[wideItem] == readPos) {
    wideItem++;
    wide = &dataW[readPosW];
    readPosW += WcsLen(wide) + 1;
  }
  if (strW != nullptr) *strW = wide;
  readPos += StrLen(*str) + 1;
  return true;
}

char *StringList::GetString() {
  char *str;
  GetString(&str, nullptr);
  return str;
}

// maxLength is the size of each buffer, terminator included: at most maxLength - 1
// characters are copied and the copies are always terminated.
bool StringList::GetStringCopy(char *str, wchar *strW, size_t maxLength) {
  char *next;
  wchar *nextW;
  if (str == nullptr || maxLength == 0 || !GetString(&next, &nextW)) return false;
  size_t i = 0;
  for (; i < maxLength - 1 && next[i] != 0; i++) str[i] = next[i];
  str[i] = 0;
  if (strW != nullptr) {
    const wchar *wide = NullToEmpty(nextW);
    size_t j = 0;
    for (; j < maxLength - 1 && wide[j] != 0; j++) strW[j] = wide[j];
    strW[j] = 0;
  }
  return true;
}

void StringList::Rewind() {
  readPos = 0;
  readPosW = 0;
  wideItem = 0;
}

void StringList::Reset() {
  Rewind();
  data.Reset();
  dataW.Reset();
  widePos.Reset();
  count = 0;
}
