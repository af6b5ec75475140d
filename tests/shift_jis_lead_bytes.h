// Makes the multi-byte rule act as on a system whose ANSI code page is Shift-JIS (lead
// bytes 0x81-0x9F and 0xE0-0xFC) for the life of the object, and restores the table
// afterwards. In Shift-JIS the trail byte of many characters is 0x5C, the byte of '\':
// 0x95 0x5C is one character, and so is 0x83 0x5C.
#pragma once

#include "platform/charset.h"

class ShiftJisLeadBytes {
 public:
  ShiftJisLeadBytes() : saved(leadByteTable) {
    for (int b = 0; b < 256; b++)
      leadByteTable.isLeadByte[b] = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    leadByteTable.isMultiByte = true;
  }
  ~ShiftJisLeadBytes() { leadByteTable = saved; }
  ShiftJisLeadBytes(const ShiftJisLeadBytes &) = delete;
  ShiftJisLeadBytes &operator=(const ShiftJisLeadBytes &) = delete;

 private:
  LeadByteTable saved;
};
