/*
 * Assembles one block header. The constructor reserves seven bytes: a two-byte CRC, the type, two
 * flag bytes and a two-byte size. The Put calls then append little-endian fields and return the
 * builder so that calls chain. Finish patches the size and then the CRC into a copy.
 */
#include "pack/header_builder.h"

#include "platform/crc32.h"

HeaderBuilder::HeaderBuilder(uint32 type, uint16 flags) {
  bytes = {0, 0, static_cast<uint8_t>(type), static_cast<uint8_t>(flags), static_cast<uint8_t>(flags >> 8), 0, 0};
}

HeaderBuilder &HeaderBuilder::Put1(uint32 value) {
  bytes.push_back(static_cast<uint8_t>(value));
  return *this;
}

HeaderBuilder &HeaderBuilder::Put2(uint32 value) {
  Put1(value);
  return Put1(value >> 8);
}

// Little-endian: 0x11223344 becomes 44 33 22 11.
HeaderBuilder &HeaderBuilder::Put4(uint32 value) {
  Put2(value);
  return Put2(value >> 16);
}

HeaderBuilder &HeaderBuilder::PutBytes(const void *data, size_t size) {
  const uint8_t *p = static_cast<const uint8_t *>(data);
  bytes.insert(bytes.end(), p, p + size);
  return *this;
}

uint16 HeaderCrc16(const uint8_t *header, size_t end) {
  if (end <= 2)
    return 0;
  return static_cast<uint16>(Crc32Of(header + 2, end - 2));
}

Bytes HeaderBuilder::Finish(const HeaderOverrides &overrides) const {
  if (bytes.size() > 0xFFFF)
    return {};
  Bytes out = bytes;
  // The size is patched in before the CRC is computed, so the CRC covers any overriding size.
  uint16 size = overrides.headSize.value_or(static_cast<uint16>(out.size()));
  out[5] = static_cast<uint8_t>(size);
  out[6] = static_cast<uint8_t>(size >> 8);
  // The CRC covers bytes from 2 up to crcEnd when it is set, otherwise to the header's end.
  uint16 crc = HeaderCrc16(out.data(), crcEnd.value_or(out.size()));
  if (overrides.damageCrc)
    crc ^= 1;
  crc = overrides.headCrc.value_or(crc);
  out[0] = static_cast<uint8_t>(crc);
  out[1] = static_cast<uint8_t>(crc >> 8);
  return out;
}
