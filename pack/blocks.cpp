/*
 * Serializes single archive blocks through HeaderBuilder, writing each optional field only when
 * its flag is set, and converts calendar times into the DOS and extended-time forms. The
 * extended-time encoder builds a two-byte flag word with one nibble per time, followed by the
 * bytes of each present time in the order mtime, ctime, atime, arcTime.
 */
#include "pack/blocks.h"

Bytes MarkerBlock() {
  byte marker[kMarkerSize];
  MakeArchiveMarker(marker);
  return Bytes(marker, marker + kMarkerSize);
}

Bytes EncodeMainHeader(const MainHeaderFields &fields, const HeaderOverrides &overrides) {
  HeaderBuilder h(kMainHead, fields.flags);
  h.Put2(fields.highPosAv).Put4(fields.posAv);
  if ((fields.flags & kMainEncryptVer) != 0)
    h.Put1(fields.encryptVer);
  h.PutBytes(fields.extra);
  return h.Finish(overrides);
}

Bytes EncodeFileHeader(const FileHeaderFields &f, const HeaderOverrides &overrides) {
  HeaderBuilder h(f.type, f.flags);
  // Only the low 32 bits go here; the high halves follow the attribute field when kFileLarge is
  // set.
  h.Put4(static_cast<uint32>(f.packSize)).Put4(static_cast<uint32>(f.unpSize));
  h.Put1(f.hostOs).Put4(f.fileCrc).Put4(f.fileTime).Put1(f.unpVer).Put1(f.method);
  h.Put2(f.nameSize.value_or(static_cast<uint16>(f.nameField.size())));
  h.Put4(f.fileAttr);
  if ((f.flags & kFileLarge) != 0)
    h.Put4(static_cast<uint32>(f.packSize >> 32)).Put4(static_cast<uint32>(f.unpSize >> 32));
  h.PutBytes(f.nameField);
  h.PutBytes(f.subData);
  if ((f.flags & kFileSalt) != 0)
    h.PutBytes(f.salt.data(), f.salt.size());
  if ((f.flags & kFileExtTime) != 0)
    h.PutBytes(f.extTime);
  // The uncovered bytes written after this point are left out of the header CRC.
  if ((f.flags & kFileCrcParsedOnly) != 0)
    h.EndCrcCoverage();
  h.PutBytes(f.uncovered);
  return h.Finish(overrides);
}

Bytes EncodeEndArcHeader(const EndArcFields &fields, const HeaderOverrides &overrides) {
  HeaderBuilder h(kEndArcHead, fields.flags);
  if ((fields.flags & kEndDataCrc) != 0)
    h.Put4(fields.arcDataCrc);
  if ((fields.flags & kEndVolNumber) != 0)
    h.Put2(fields.volNumber);
  return h.Finish(overrides);
}

Bytes EncodeGenericBlock(uint32 type, uint16 flags, const Bytes &data, const Bytes &headerExtra,
                         const HeaderOverrides &overrides) {
  HeaderBuilder h(type, flags);
  if ((flags & kLongBlock) != 0)
    h.Put4(static_cast<uint32>(data.size()));
  h.PutBytes(headerExtra);
  Bytes block = h.Finish(overrides);
  // The data goes after the header, outside it, and only with kLongBlock, which also put its size
  // into the header.
  if ((flags & kLongBlock) != 0)
    block.insert(block.end(), data.begin(), data.end());
  return block;
}

// Example: remainder 0x120000 has its low 16 bits zero, so 1 byte (0x12) holds it; 0x123400 needs
// 2 bytes; 0 needs none.
static int FewestRemainderBytes(uint32 remainder) {
  if (remainder == 0)
    return 0;
  if ((remainder & 0xFFFF) == 0)
    return 1;
  if ((remainder & 0xFF) == 0)
    return 2;
  return 3;
}

Bytes EncodeExtendedTime(const ExtendedTimes &times) {
  const ExactTime *all[4] = {&times.mtime, &times.ctime, &times.atime, &times.arcTime};
  Bytes body;
  uint32 groups = 0;
  for (int j = 0; j < 4; j++) {
    const ExactTime &t = *all[j];
    if (!t.present)
      continue;
    int count = t.remainderBytes >= 0 ? t.remainderBytes & 3 : FewestRemainderBytes(t.remainder);
    // The nibble holds 8 for present, 4 for the odd second, plus the byte count; mtime takes the
    // highest nibble. Example: mtime alone with remainder 0x120000 gives groups 0x9000, and the
    // field is 00 90 12.
    uint32 g = 8 | (t.extraSecond ? 4 : 0) | static_cast<uint32>(count);
    groups |= g << ((3 - j) * 4);
    if (j != 0)
      for (int i = 0; i < 4; i++)
        body.push_back(static_cast<uint8_t>(t.dosTime >> (8 * i)));
    for (int n = 0; n < count; n++)
      body.push_back(static_cast<uint8_t>(t.remainder >> ((n + 3 - count) * 8)));
  }
  // The flag word goes in front of the body (inserted there: GCC 12 at -O2
  // warns falsely about a two-byte vector grown by insert).
  uint8_t flags[2] = {static_cast<uint8_t>(groups), static_cast<uint8_t>(groups >> 8)};
  body.insert(body.begin(), flags, flags + 2);
  return body;
}

ExactTime ToExactTime(const LocalTime &time) {
  ExactTime exact;
  exact.present = true;
  if (time.year < 1980) {
    exact.dosTime = (1 << 21) | (1 << 16);  // 1980-01-01 00:00:00
    return exact;
  }
  if (time.year > 2107) {
    exact.dosTime = (127u << 25) | (12 << 21) | (31 << 16) | (23 << 11) | (59 << 5) | 29;
    exact.extraSecond = true;
    return exact;
  }
  uint32 second = time.second > 59 ? 59 : time.second;  // a leap second
  // Example: 2000-06-15 10:30:45 packs year 20, month 6, day 15, hour 10, minute 30 and 22
  // two-second steps, with extraSecond set for the odd 45th second.
  exact.dosTime = ((time.year - 1980) << 25) | (time.month << 21) | (time.day << 16) |
                  (time.hour << 11) | (time.minute << 5) | (second / 2);
  exact.extraSecond = (second & 1) != 0;
  exact.remainder = time.remainder;
  return exact;
}
