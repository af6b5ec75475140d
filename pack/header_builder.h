// HeaderBuilder: the bytes of one block header, put field by field. Finish fills in
// headSize and headCrc; HeaderOverrides lets a test write other values there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/block_format.h"

using Bytes = std::vector<uint8_t>;

// Deliberate damage for test archives; the default writes a sound header.
struct HeaderOverrides {
  std::optional<uint16> headSize;  // written instead of the real size (the CRC covers it)
  std::optional<uint16> headCrc;   // written instead of the computed CRC
  bool damageCrc = false;          // the computed CRC with its lowest bit flipped
};

class HeaderBuilder {
 public:
  HeaderBuilder(uint32 type, uint16 flags);

  HeaderBuilder &Put1(uint32 value);
  HeaderBuilder &Put2(uint32 value);
  HeaderBuilder &Put4(uint32 value);
  HeaderBuilder &PutBytes(const void *data, size_t size);
  HeaderBuilder &PutBytes(const Bytes &data) { return PutBytes(data.data(), data.size()); }
  // Bytes put after this call are not covered by the CRC (flag 0x0008 of file
  // headers: the reader checks only the fields it parses).
  void EndCrcCoverage() { crcEnd = bytes.size(); }

  size_t Size() const { return bytes.size(); }
  // The finished header. Headers longer than 65,535 bytes cannot be written;
  // Finish then returns an empty vector.
  Bytes Finish(const HeaderOverrides &overrides = {}) const;

 private:
  Bytes bytes;
  std::optional<size_t> crcEnd;
};

// The low 16 bits of the CRC-32 over header bytes [2, end): the header CRC rule.
uint16 HeaderCrc16(const uint8_t *header, size_t end);
