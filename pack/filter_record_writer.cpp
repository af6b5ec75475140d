/*
 * Builds the bytes of one filter record and keeps a filter table in step with the decoder's.
 * Record looks the kind up in the table and decides which optional fields the body needs: the
 * index, the length, the registers, and the program text for a kind not yet defined. It writes
 * that body with RecordBits, most significant bit first, and then puts in front of it a first byte
 * that packs the flags with the body length. Reset has to run wherever the decoder forgets its
 * table, or later indexes would name filters the decoder does not hold.
 */
#include "pack/filter_record_writer.h"

#include "pack/standard_program_text.h"
#include "unpack/filter_records.h"

namespace {

// Most significant bit first, as the decoder's record reader takes the body.
class RecordBits {
 public:
  void Put(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; i--) {
      // A fresh zero byte starts every eighth bit, and bit count % 8 is set counting from the top,
      // so Put(5, 3) on an empty writer gives 0xA0.
      if (count % 8 == 0) bytes.push_back(0);
      if ((value >> i) & 1) bytes.back() |= static_cast<uint8_t>(0x80 >> (count % 8));
      count++;
    }
  }
  // The shortest form of the variable-length number.
  void Number(uint32_t v) {
    // A two-bit selector is followed by 4, 8, 16 or 16+16 bits. For example, 200 takes selector 1
    // and 8 bits, 10 in all, while 70000 takes selector 3, then 1, then 4464.
    if (v < 16) {
      Put(0, 2);
      Put(v, 4);
    } else if (v < 256) {
      Put(1, 2);
      Put(v, 8);
    } else if (v < 0x10000) {
      Put(2, 2);
      Put(v, 16);
    } else {
      Put(3, 2);
      Put(v >> 16, 16);
      Put(v & 0xFFFF, 16);
    }
  }
  std::vector<uint8_t> bytes;

 private:
  size_t count = 0;
};

}  // namespace

void FilterRecordWriter::Reset() {
  table.clear();
  lastFilter = 0;
}

std::vector<uint8_t> FilterRecordWriter::Record(const FilterParams &params, uint32_t length) {
  uint32_t index = 0;
  while (index < table.size() && table[index].kind != params.kind) index++;
  const bool defines = index == table.size();
  uint32_t flags = 0;
  // The index is left out only when the kind is already defined and is the filter named last.
  if (defines || index != lastFilter) flags |= kFilterHasIndex;
  // The `defines ||` test comes first, so table[index] is never read when index equals the table
  // size.
  if (defines || table[index].lastLength != length) flags |= kFilterHasLength;
  uint32_t registerMask = 0;
  if (params.r0 != 0) registerMask |= 1;
  if (params.r1 != 0) registerMask |= 2;
  if (registerMask != 0) flags |= kFilterHasRegisters;

  RecordBits body;
  if (flags & kFilterHasIndex) body.Number(index + 1);
  body.Number(0);  // the block starts at the current position
  if (flags & kFilterHasLength) body.Number(length);
  if (registerMask != 0) {
    // The mask goes in 7 bits, although only its low two bits are ever set here; r0 is written
    // before r1.
    body.Put(registerMask, 7);
    if (registerMask & 1) body.Number(params.r0);
    if (registerMask & 2) body.Number(params.r1);
  }
  if (defines) {
    std::vector<uint8_t> text = StandardProgramText(params.kind);
    body.Number(static_cast<uint32_t>(text.size()));
    for (uint8_t b : text) body.Put(b, 8);
    table.push_back({params.kind, length});
  }
  // For a new kind, index is the old table size, which now names the entry just pushed.
  table[index].lastLength = length;
  lastFilter = index;

  // The first byte carries the flags and the body length: 1..6 in its low bits,
  // 7..262 as one more byte, longer as 16 bits.
  const size_t size = body.bytes.size();
  std::vector<uint8_t> record;
  // The body always holds Number(0), so size is at least 1 and size - 1 cannot wrap. A 4-byte body
  // gives flags|3; a 100-byte body gives flags|6 and then 93; a 300-byte body gives flags|7, 0x01,
  // 0x2C.
  if (size <= 6) {
    record.push_back(static_cast<uint8_t>(flags | (size - 1)));
  } else if (size <= 262) {
    record.push_back(static_cast<uint8_t>(flags | 6));
    record.push_back(static_cast<uint8_t>(size - 7));
  } else {
    record.push_back(static_cast<uint8_t>(flags | 7));
    record.push_back(static_cast<uint8_t>(size >> 8));
    record.push_back(static_cast<uint8_t>(size));
  }
  record.insert(record.end(), body.bytes.begin(), body.bytes.end());
  return record;
}
