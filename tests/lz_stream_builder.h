// Test fixtures of the LZ decoder: a bit writer for streams built field by field, a
// canonical Huffman coder over chosen code lengths, and a harness that runs the real
// Decompressor over memory, or over the real PackedDataStream (packed bytes from a
// file opened as the stream's archive, unpacked bytes into a file).
//
//   LzStreamWriter w;
//   w.Tables(DefaultLengths());          // block header with fresh tables
//   w.Literal('a');                      // main symbol 97
//   w.EndOfEntry(false);                 // symbol 256, bits 00
//   DecoderHarness h;  Bytes out = h.Decode(w.Finish(), 1);
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive_builder.h"
#include "extract/packed_data_stream.h"
#include "unpack/huffman.h"
#include "unpack/lz_decoder.h"
#include "unpack/memory_io.h"

// Most significant bit first, as the decoder reads.
class BitWriter {
 public:
  void Put(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; i--) {
      if (bitCount % 8 == 0) bytes.push_back(0);
      if ((value >> i) & 1) bytes.back() |= static_cast<uint8_t>(0x80 >> (bitCount % 8));
      bitCount++;
    }
  }
  void AlignToByte() {
    while (bitCount % 8 != 0) Put(0, 1);
  }
  size_t BitCount() const { return bitCount; }
  Bytes bytes;

 private:
  size_t bitCount = 0;
};

// Canonical codes of a set of lengths: in order of length, within a length in order
// of symbol (the decoder's assignment). Lengths of 0 have no code.
struct HuffmanCode {
  std::vector<uint32_t> code;
  std::vector<int> length;

  explicit HuffmanCode(const std::vector<uint8_t> &lengths) : code(lengths.size()), length(lengths.size()) {
    uint32_t next = 0;
    for (int len = 1; len <= 15; len++) {
      for (size_t s = 0; s < lengths.size(); s++) {
        if (lengths[s] != len) continue;
        code[s] = next++;
        length[s] = len;
      }
      next <<= 1;
    }
  }
  void Write(BitWriter &w, uint32_t symbol) const {
    EXPECT_NE(length[symbol], 0) << "symbol " << symbol << " has no code";
    w.Put(code[symbol], length[symbol]);
  }
};

// The 404 lengths of the four LZ tables, one array.
using LzLengths = std::array<uint8_t, kHuffTableSize>;

constexpr size_t kMainOffset = 0;
constexpr size_t kDistOffset = kMainTableSize;
constexpr size_t kLowOffset = kDistOffset + kDistTableSize;
constexpr size_t kRepOffset = kLowOffset + kLowDistTableSize;

// Every symbol of every table coded: main 9 bits, distance 6, low distance 5,
// repeat length 5 (all incomplete codes, which the format allows).
inline LzLengths DefaultLengths() {
  LzLengths l{};
  for (size_t i = 0; i < kMainTableSize; i++) l[kMainOffset + i] = 9;
  for (size_t i = 0; i < kDistTableSize; i++) l[kDistOffset + i] = 6;
  for (size_t i = 0; i < kLowDistTableSize; i++) l[kLowOffset + i] = 5;
  for (size_t i = 0; i < kRepLenTableSize; i++) l[kRepOffset + i] = 5;
  return l;
}

// The bit-length code the writer uses for table headers: a complete code, symbols
// 0..11 with 4 bits and 12..19 with 5 bits.
inline std::vector<uint8_t> WriterBitLengths() {
  std::vector<uint8_t> l(kBitLenTableSize, 4);
  for (size_t i = 12; i < kBitLenTableSize; i++) l[i] = 5;
  return l;
}

// An LZ stream, symbol by symbol, with the current tables.
class LzStreamWriter {
 public:
  // A block header: byte-aligned, LZ bit 0, keep-old flag, the 20 bit lengths (a
  // length of 15 is sent as 15 then 0), then the 404 lengths relative to the old
  // ones, one bit-length symbol each.
  void Tables(const LzLengths &lengths, bool relative = false) {
    w.AlignToByte();
    w.Put(0, 1);                   // LZ block
    w.Put(relative ? 1 : 0, 1);    // 0x4000: relative to the previous lengths
    if (!relative) old.fill(0);
    std::vector<uint8_t> bitLengths = WriterBitLengths();
    for (uint8_t len : bitLengths) {
      w.Put(len, 4);
      if (len == 15) w.Put(0, 4);
    }
    HuffmanCode bitCode(bitLengths);
    for (size_t i = 0; i < kHuffTableSize; i++) bitCode.Write(w, (lengths[i] - old[i]) & 15);
    SetTables(lengths);
  }
  // Takes lengths as the current tables without writing anything (for streams that
  // write their header by hand).
  void SetTables(const LzLengths &lengths) {
    old = lengths;
    main = HuffmanCode(Slice(lengths, kMainOffset, kMainTableSize));
    dist = HuffmanCode(Slice(lengths, kDistOffset, kDistTableSize));
    low = HuffmanCode(Slice(lengths, kLowOffset, kLowDistTableSize));
    rep = HuffmanCode(Slice(lengths, kRepOffset, kRepLenTableSize));
  }
  void Main(uint32_t symbol) { main.Write(w, symbol); }
  void Dist(uint32_t symbol) { dist.Write(w, symbol); }
  void Low(uint32_t symbol) { low.Write(w, symbol); }
  void Rep(uint32_t symbol) { rep.Write(w, symbol); }
  void Bits(uint32_t value, int bits) { w.Put(value, bits); }
  void Literal(uint8_t byte) { Main(byte); }
  void Literals(const std::string &text) {
    for (char c : text) Literal(static_cast<uint8_t>(c));
  }
  // A short-distance match (length 2): distance 1..256.
  void ShortMatch(uint32_t distance) {
    const LzFixedTables &t = kLzTables;
    uint32_t d = distance - 1;
    for (int slot = 7; slot >= 0; slot--) {
      if (d < t.shortBase[slot]) continue;
      Main(263 + slot);
      Bits(d - t.shortBase[slot], t.shortBits[slot]);
      return;
    }
  }
  // A full match (symbols 271..298) of length 3..260 at distance 1..4194304, with the
  // length bonus of long distances taken off before coding. Low-distance parts of far
  // slots are sent explicitly (never code 16).
  void FullMatch(uint32_t length, uint32_t distance) {
    const LzFixedTables &t = kLzTables;
    uint32_t coded = length - 3;
    if (distance >= 0x2000) coded--;
    if (distance >= 0x40000) coded--;
    EXPECT_LE(coded, 255u) << "length " << length << " at distance " << distance;
    int lslot = 27;
    while (t.lengthBase[lslot] > coded) lslot--;
    Main(271 + lslot);
    Bits(coded - t.lengthBase[lslot], t.lengthBits[lslot]);
    uint32_t d = distance - 1;
    int dslot = 59;
    while (t.distBase[dslot] > d) dslot--;
    Dist(dslot);
    uint32_t extra = d - t.distBase[dslot];
    int bits = t.distBits[dslot];
    if (bits == 0) return;
    if (dslot <= 9) {
      Bits(extra, bits);
      return;
    }
    if (bits > 4) Bits(extra >> 4, bits - 4);
    Low(extra & 15);
  }
  // Symbol 256 and the end bits: 1 = new tables follow; 00/01 = the entry ends, the
  // second bit telling the next solid entry to read new tables.
  void EndOfEntry(bool nextReadsTables) {
    Main(256);
    Bits(nextReadsTables ? 1 : 0, 2);
  }
  void EndOfBlock() {
    Main(256);
    Bits(1, 1);
  }
  Bytes Finish() {
    Bytes out = w.bytes;
    // Room for the decoder's look-ahead is not needed: it reads zeros past the end.
    return out;
  }

  BitWriter w;
  LzLengths old{};

 private:
  static std::vector<uint8_t> Slice(const LzLengths &l, size_t from, size_t n) {
    return std::vector<uint8_t>(l.begin() + from, l.begin() + from + n);
  }
  HuffmanCode main{{}};
  HuffmanCode dist{{}};
  HuffmanCode low{{}};
  HuffmanCode rep{{}};
};

// One decoder kept from entry to entry, like the extraction driver's. By default its
// ends are memory: packed bytes from a PackedMemorySource, output into a UnpackedMemorySink that
// holds at most destUnpSize + kSlack bytes. With throughStream, its ends are the real
// PackedDataStream: each entry is written to a file opened as the stream's archive
// and unpacked into a file. The result of the last Decode is in lastResult.
class DecoderHarness {
 public:
  explicit DecoderHarness(bool exact = false, bool throughStream = false)
      : throughStream(throughStream),
        decoder(throughStream ? static_cast<PackedSource *>(&stream) : &input,
                throughStream ? static_cast<UnpackedSink *>(&stream) : &output) {
    ResetRunState();
    EXPECT_EQ(decoder.Init(), DecodeResult::kOk);
    decoder.exactPath = exact;
  }

  // Decodes packed with destUnpSize; returns every byte the decoder wrote.
  Bytes Decode(const Bytes &packed, int64 destUnpSize, bool solid = false, int version = 29) {
    decoder.destUnpSize = destUnpSize;
    if (throughStream) return DecodeThroughStream(packed, solid, version);
    input.Assign(packed.data(), packed.size());
    output.Clear();
    output.limit = static_cast<size_t>(destUnpSize > 0 ? destUnpSize : 0) + kSlack;
    lastResult = decoder.Decompress(version, solid);
    EXPECT_NE(lastResult, DecodeResult::kSinkStopped) << "the output passed destUnpSize + kSlack";
    return Bytes(output.bytes.buffer, output.bytes.buffer + output.bytes.size);
  }

  Bytes DecodeFile(const std::string &path, int64 destUnpSize, bool solid = false, int version = 29) {
    return Decode(ReadWholeFile(path), destUnpSize, solid, version);
  }

  static Bytes ReadWholeFile(const std::string &path) {
    Bytes data;
    FILE *f = fopen(path.c_str(), "rb");
    if (f == nullptr) return data;
    uint8_t buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0) data.insert(data.end(), buffer, buffer + n);
    fclose(f);
    return data;
  }

  // Filtered output is not clamped to destUnpSize: the sink leaves room for one
  // filter result (at most the filter machine's memory).
  static constexpr size_t kSlack = 0x40000;

  const bool throughStream;
  PackedMemorySource input;
  UnpackedMemorySink output;
  PackedDataStream stream;
  Decompressor decoder;
  DecodeResult lastResult = DecodeResult::kOk;

 private:
  Bytes DecodeThroughStream(const Bytes &packed, bool solid, int version) {
    TempFile packedFile(packed);
    Archive archive;
    EXPECT_TRUE(archive.Open(packedFile.Path().c_str()));
    stream.Reset();
    stream.showProgress = false;
    stream.SetFiles(&archive, nullptr);
    stream.packedSizeLeft = static_cast<uint64>(archive.FileLength());
    TempFile outFile({});
    File out;
    EXPECT_TRUE(out.Create(outFile.Path().c_str()));
    stream.SetFiles(nullptr, &out);
    lastResult = decoder.Decompress(version, solid);
    out.Close();
    return ReadWholeFile(outFile.Path());
  }
};
