// Filter records in an LZ stream, through the real decoder: where a block lies in the
// window when its record is read decides when the write-out runs it. Streams are
// built symbol by symbol; the filter is an interpreted program that inverts every
// byte of its block, so a block run on the wrong bytes shows in the output.
#include <gtest/gtest.h>

#include <string>

#include "lz_stream_builder.h"
#include "vm_assembler.h"

namespace {

const char *kInvertBlock = R"(
  mov r1, 0
loop:
  cmp r1, r4
  jae done
  xor.b [r1], 0xFF
  inc r1
  jmp loop
done:
)";

// Symbol 257 and a record defining filter 0 for a block of length bytes that starts
// start bytes after the current position.
void WriteNewFilterRecord(LzStreamWriter &w, uint32_t start, uint32_t length, const VmBytes &program) {
  VmBitWriter body;
  body.Number(1);  // index 0: a new filter
  body.Number(start);
  body.Number(length);
  body.Number(static_cast<uint32_t>(program.size()));
  for (uint8_t b : program) body.Put(b, 8);
  const size_t size = body.bytes.size();
  w.Main(kSymbolFilter);
  ASSERT_GT(size, 6u);
  ASSERT_LE(size, 262u);
  w.Bits(0x80 | 0x20 | 6, 8);  // index and length follow; one byte of body length
  w.Bits(static_cast<uint32_t>(size - 7), 8);
  for (uint8_t b : body.bytes) w.Bits(b, 8);
}

// count copies of byte as one literal and matches at distance 1.
void WriteRun(LzStreamWriter &w, uint8_t byte, uint32_t count, Bytes &expected) {
  expected.insert(expected.end(), count, byte);
  w.Literal(byte);
  count--;
  while (count > 0) {
    uint32_t length = count < 258 ? count : 258;
    if (length < 3) {
      w.Literal(byte);
      length = 1;
    } else {
      w.FullMatch(length, 1);
    }
    count -= length;
  }
}

// The block's bytes, as the stream carries them and as the filter gives them back.
void WriteBlock(LzStreamWriter &w, uint32_t length, Bytes &expected) {
  for (uint32_t i = 0; i < length; i++) {
    uint8_t b = static_cast<uint8_t>(i * 7);
    w.Literal(b);
    expected.push_back(static_cast<uint8_t>(~b));
  }
}

void ExpectSame(const Bytes &got, const Bytes &want) {
  ASSERT_EQ(got.size(), want.size());
  size_t first = 0;
  while (first < got.size() && got[first] == want[first]) first++;
  EXPECT_EQ(first, got.size()) << "first difference at byte " << first;
}

Bytes DecodeBothPaths(const Bytes &packed, int64 size) {
  DecoderHarness quick(false);
  Bytes out = quick.Decode(packed, size);
  DecoderHarness exact(true);
  Bytes outExact = exact.Decode(packed, size);
  EXPECT_TRUE(out == outExact) << "the quick and exact paths differ";
  return out;
}

// The window is almost full (1,000 bytes free) when a record places its block 2,000
// bytes ahead: that position holds unwritten bytes of the window's previous round.
// The next write-out must skip the block; the one after it runs it on its own bytes.
TEST(FilterRecordPlacement, BlockBeyondTheFreeSpaceWaitsForALaterWriteOut) {
  LzStreamWriter w;
  w.Tables(DefaultLengths());
  Bytes expected;
  WriteRun(w, 'x', kWindowSize - 1000, expected);
  WriteNewFilterRecord(w, 2000, 300, AssembleVm(kInvertBlock));
  WriteRun(w, 'y', 2000, expected);
  WriteBlock(w, 300, expected);
  WriteRun(w, 'z', 100, expected);
  w.EndOfEntry(false);
  ExpectSame(DecodeBothPaths(w.Finish(), static_cast<int64>(expected.size())), expected);
}

// A block that starts 500 bytes before the window's end is still incomplete at the
// write-out that the full window forces (260 bytes before its end): the bytes before
// it are written and the block waits. The final write-out copies it to the machine in
// two pieces, across the window's end.
TEST(FilterRecordPlacement, BlockAcrossTheWindowEndAndAcrossAWriteOut) {
  LzStreamWriter w;
  w.Tables(DefaultLengths());
  Bytes expected;
  WriteRun(w, 'x', kWindowSize - 500, expected);
  WriteNewFilterRecord(w, 0, 1000, AssembleVm(kInvertBlock));
  WriteBlock(w, 1000, expected);
  WriteRun(w, 'z', 50, expected);
  w.EndOfEntry(false);
  ExpectSame(DecodeBothPaths(w.Finish(), static_cast<int64>(expected.size())), expected);
}

}  // namespace
