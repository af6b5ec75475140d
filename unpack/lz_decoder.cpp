// Decompressor: the symbol loop, LZ and PPM symbols, matches, block ends and code
// tables. Filter records and the write-out are in filter_records.cpp.
#include "unpack/lz_decoder.h"

#include "platform/memory.h"
#include "platform/strings.h"
#include "unpack/window_copy.h"

namespace {

// Codes of the bit-length alphabet above the plain lengths 0..15; 19 is 11..138 zero
// lengths.
constexpr uint32 kRepeatShort = 16;  // previous length, 3..10 times
constexpr uint32 kRepeatLong = 17;   // previous length, 11..138 times
constexpr uint32 kZerosShort = 18;   // 3..10 zero lengths

// PPM escape codes (the byte after the escape byte).
constexpr int kPpmNewTables = 0;
constexpr int kPpmEndOfData = 2;
constexpr int kPpmFilter = 3;
constexpr int kPpmMatch = 4;
constexpr int kPpmRun = 5;

// The input bytes that a code-table header and one code-length symbol may take.
constexpr int kTableHeaderMargin = 25;
constexpr int kTableSymbolMargin = 5;
// Refill distance of the symbol loop: more than any one LZ symbol reads.
constexpr int kSymbolMargin = 30;

}  // namespace

Decompressor::Decompressor(PackedSource *source, UnpackedSink *sink) : source(source), sink(sink) {
  // Tables are used before the first successful read when a solid entry follows one
  // whose table read failed late; zeroed tables decode every code as symbol 0.
  MemSet(&mainTable, 0, sizeof(mainTable));
  MemSet(&distTable, 0, sizeof(distTable));
  MemSet(&lowDistTable, 0, sizeof(lowDistTable));
  MemSet(&repLenTable, 0, sizeof(repLenTable));
  MemSet(&bitLenTable, 0, sizeof(bitLenTable));
}

Decompressor::~Decompressor() {
  ClearFilters();
  delete recordInput;
  FreePages(window);
}

DecodeResult Decompressor::Init() {
  if (window == nullptr) {
    window = static_cast<byte *>(AllocPages(kWindowSize));
    if (window == nullptr) return DecodeResult::kOutOfMemory;
  }
  ResetState(false);
  return DecodeResult::kOk;
}

bool Decompressor::Stop(DecodeResult why) {
  if (result == DecodeResult::kOk) result = why;
  return false;
}

void Decompressor::ResetState(bool solid) {
  if (!solid) {
    tablesRead = false;
    MemSet(oldDist, 0, sizeof(oldDist));
    lastDist = 0;
    lastLength = 0;
    MemSet(oldTable, 0, sizeof(oldTable));
    unpPtr = 0;
    wrPtr = 0;
    ppmEscChar = 2;
    ClearFilters();
  }
  input.inAddr = 0;
  input.inBit = 0;
  readTop = 0;
  readBorder = 0;
  writtenFileSize = 0;
}

bool Decompressor::RefillInput() {
  int dataLeft = readTop - input.inAddr;
  if (dataLeft < 0) return Stop(DecodeResult::kCorrupt);
  if (input.inAddr > BitInput::kBufferSize / 2) {
    if (dataLeft > 0) MemMove(input.inBuf, input.inBuf + input.inAddr, static_cast<size_t>(dataLeft));
    input.inAddr = 0;
    readTop = dataLeft;
  }
  int request = (BitInput::kBufferSize - readTop) & ~(kPackedReadUnit - 1);
  int count = source->ReadPacked(input.inBuf + readTop, request);
  if (count > request) count = request;
  if (count > 0) readTop += count;
  readBorder = readTop - kSymbolMargin;
  // Whatever lies behind the valid bytes reads as zeros (see BitInput).
  MemSet(input.inBuf + readTop, 0, BitInput::kPadding);
  return count != -1 || Stop(DecodeResult::kSourceFailed);
}

DecodeResult Decompressor::Decompress(int version, bool solid) {
  if (version != 29 && version != 36) return DecodeResult::kCorrupt;
  if (window == nullptr) return DecodeResult::kOutOfMemory;
  ResetState(solid);
  result = DecodeResult::kOk;
  if (RefillInput() && ((solid && tablesRead) || ReadCodeTables())) {
    bool flush = exactPath ? DecodeSymbols<true>() : DecodeSymbols<false>();
    if (flush && !Halted()) FlushWindow();
  }
  return result;
}

// The loop checks, once per symbol, the input (refill when it nears the end of the
// valid bytes) and the window (write out when fewer than kMaxLzMatch bytes are free
// ahead of unpPtr, and end the entry once the output passed destUnpSize).
template <bool kExact>
bool Decompressor::DecodeSymbols() {
  for (;;) {
    unpPtr &= kWindowMask;
    if (input.inAddr > readBorder && !RefillInput()) return true;
    // (wrPtr - unpPtr) mod 2^22 in 1..kMaxLzMatch-1: fewer bytes free than one match.
    if (((wrPtr - unpPtr - 1) & kWindowMask) < kMaxLzMatch - 1) {
      FlushWindow();
      if (writtenFileSize > destUnpSize || Halted()) return false;
    }
    if (blockType == BlockPpm) {
      Step step = DecodePpmSymbol();
      if (step == Step::Continue) continue;
      return step == Step::Stop;
    }
    if (!(kExact ? DecodeLzSymbol<true>() : DecodeLzRun())) return true;
  }
}

template <bool kExact>
inline uint32 Decompressor::DecodeSymbol(const DecodeTable &table) {
  return kExact ? DecodeNumber(input, table) : DecodeNumberQuick(input, table);
}

template <bool kExact>
bool Decompressor::DecodeLzSymbol() {
  const LzFixedTables &t = kLzTables;
  uint32 symbol = DecodeSymbol<kExact>(mainTable);
  if (symbol < 256) {
    window[unpPtr++] = static_cast<byte>(symbol);
    return true;
  }
  if (symbol >= kSymbolFullMatch) {
    uint32 slot = symbol - kSymbolFullMatch;
    uint32 length = t.lengthBase[slot] + 3u;
    if (t.lengthBits[slot] != 0) length += input.ReadBits(t.lengthBits[slot]);
    uint32 distance = ReadFullDistance<kExact>(input);
    if (distance >= 0x2000) {
      length++;
      if (distance >= 0x40000) length++;
    }
    PushDistance(distance);
    lastDist = distance;
    lastLength = length;
    CopyMatch<kExact>(length, distance);
    return true;
  }
  if (symbol >= kSymbolShortDistance) {
    uint32 slot = symbol - kSymbolShortDistance;
    uint32 distance = t.shortBase[slot] + 1u + input.ReadBits(t.shortBits[slot]);
    PushDistance(distance);
    lastDist = distance;
    lastLength = 2;
    CopyMatch<kExact>(2, distance);
    return true;
  }
  if (symbol >= kSymbolOldDistance) {
    uint32 n = symbol - kSymbolOldDistance;
    uint32 distance = oldDist[n];
    for (; n > 0; n--) oldDist[n] = oldDist[n - 1];
    oldDist[0] = distance;
    uint32 slot = DecodeSymbol<kExact>(repLenTable);
    uint32 length = t.lengthBase[slot] + 2u;
    if (t.lengthBits[slot] != 0) length += input.ReadBits(t.lengthBits[slot]);
    lastDist = distance;
    lastLength = length;
    CopyMatch<kExact>(length, distance);
    return true;
  }
  if (symbol == kSymbolRepeat) {
    if (lastLength != 0) CopyMatch<kExact>(lastLength, lastDist);
    return true;
  }
  if (symbol == kSymbolFilter) return ReadFilterLz();
  return ReadBlockEnd();  // kSymbolEndOfBlock
}

// The quick run (lz_quick_run.cpp) decodes single symbols near the window end and wrPtr.
template bool Decompressor::DecodeLzSymbol<false>();

// The distance of a full match. Slots above 9 send their low four bits through the
// low-distance table, where code 16 reuses the last low part for 16 distances.
template <bool kExact, class Reader>
inline uint32 Decompressor::ReadFullDistance(Reader &in) {
  const LzFixedTables &t = kLzTables;
  uint32 slot = kExact ? DecodeNumber(in, distTable) : DecodeNumberQuick(in, distTable);
  uint32 distance = t.distBase[slot] + 1;
  uint32 bits = t.distBits[slot];
  if (bits == 0) return distance;
  if (slot <= 9) return distance + in.ReadBits(bits);
  if (bits > 4) distance += in.ReadBits(bits - 4) << 4;
  if (lowDistRepCount > 0) {
    lowDistRepCount--;
    return distance + prevLowDist;
  }
  uint32 low = kExact ? DecodeNumber(in, lowDistTable) : DecodeNumberQuick(in, lowDistTable);
  if (low == 16) {
    lowDistRepCount = 15;
    return distance + prevLowDist;
  }
  prevLowDist = low;
  return distance + low;
}

void Decompressor::PushDistance(uint32 distance) {
  oldDist[3] = oldDist[2];
  oldDist[2] = oldDist[1];
  oldDist[1] = oldDist[0];
  oldDist[0] = distance;
}

// Byte by byte in increasing order, so a distance below the length repeats the last
// distance bytes. Away from the window end the quick path copies without masking.
template <bool kExact>
void Decompressor::CopyMatch(uint32 length, uint32 distance) {
  uint32 dest = unpPtr;
  if (!kExact && dest >= distance && dest + length <= kWindowSize) {
    CopyUnmasked(window + dest, length, distance);
    unpPtr = dest + length;
    return;
  }
  for (uint32 i = 0; i < length; i++) {
    window[unpPtr] = window[(unpPtr - distance) & kWindowMask];
    unpPtr = (unpPtr + 1) & kWindowMask;
  }
}

Decompressor::Step Decompressor::DecodePpmSymbol() {
  int symbol = ppm.DecodeSymbol();
  if (symbol == -1) return Step::Stop;
  if (symbol != ppmEscChar) {
    window[unpPtr++] = static_cast<byte>(symbol);
    return Step::Continue;
  }
  int code = ppm.DecodeSymbol();
  switch (code) {
    case kPpmNewTables:
      return ReadCodeTables() ? Step::Continue : Step::Stop;
    case kPpmEndOfData:
    case -1:
      return Step::Stop;
    case kPpmFilter:
      return ReadFilterPpm() ? Step::Continue : Step::Stop;
    case kPpmMatch: {
      uint32 distance = 0;
      for (int i = 0; i < 3; i++) {
        int b = ppm.DecodeSymbol();
        if (b == -1) return Step::Stop;
        distance = distance << 8 | static_cast<uint32>(b);
      }
      int b = ppm.DecodeSymbol();
      if (b == -1) return Step::Stop;
      return CopyPpmMatch(static_cast<uint32>(b) + 32, distance + 2);
    }
    case kPpmRun: {
      int b = ppm.DecodeSymbol();
      if (b == -1) return Step::Stop;
      return CopyPpmMatch(static_cast<uint32>(b) + 4, 1);
    }
    default:
      window[unpPtr++] = static_cast<byte>(ppmEscChar);
      return Step::Continue;
  }
}

// A PPM match may be longer (287 bytes) than the space the loop keeps free: when it
// does not fit, the window is written out first, so that the match never overwrites
// bytes not yet written; as in the loop, the entry ends there once the output passed
// destUnpSize.
Decompressor::Step Decompressor::CopyPpmMatch(uint32 length, uint32 distance) {
  uint32 space = (wrPtr - unpPtr) & kWindowMask;
  if (space != 0 && space < length) {
    FlushWindow();
    if (writtenFileSize > destUnpSize || Halted()) return Step::StopWithoutFlush;
  }
  // PPM blocks are rare next to LZ blocks: one copy routine serves both paths.
  if (exactPath)
    CopyMatch<true>(length, distance);
  else
    CopyMatch<false>(length, distance);
  return Step::Continue;
}

// After symbol 256: a new table follows (top bit 1), or the entry ends, with the
// second bit telling whether the next solid entry starts with new tables.
bool Decompressor::ReadBlockEnd() {
  uint32 bits = input.GetBits();
  bool newFile = false;
  bool newTable;
  if ((bits & 0x8000) != 0) {
    newTable = true;
    input.AddBits(1);
  } else {
    newFile = true;
    newTable = (bits & 0x4000) != 0;
    input.AddBits(2);
  }
  tablesRead = !newTable;
  if (newFile) return false;
  return ReadCodeTables();
}

// Reads the header of a block: a PPM block header, or the code lengths of the four
// LZ tables (coded through the bit-length table, relative to the previous lengths
// unless the header asks for a fresh table). False on corrupt or exhausted input;
// tables read past the valid bytes are not taken (the old ones stay), though
// tablesRead is already set.
bool Decompressor::ReadCodeTables() {
  if (input.inAddr > readTop - kTableHeaderMargin && !RefillInput()) return false;
  input.AlignToByte();
  uint32 bits = input.GetBits();
  if ((bits & 0x8000) != 0) {
    blockType = BlockPpm;
    return ppm.StartBlock(this, &ppmEscChar) || Stop(DecodeResult::kCorrupt);
  }
  blockType = BlockLz;
  prevLowDist = 0;
  lowDistRepCount = 0;
  if ((bits & 0x4000) == 0) MemSet(oldTable, 0, sizeof(oldTable));
  input.AddBits(2);

  byte bitLengths[kBitLenTableSize];
  for (uint32 i = 0; i < kBitLenTableSize;) {
    uint32 length = input.ReadBits(4);
    if (length != 15) {
      bitLengths[i++] = static_cast<byte>(length);
      continue;
    }
    uint32 zeros = input.ReadBits(4);
    if (zeros == 0) {
      bitLengths[i++] = 15;
      continue;
    }
    for (zeros += 2; zeros > 0 && i < kBitLenTableSize; zeros--) bitLengths[i++] = 0;
  }
  MakeDecodeTables(bitLengths, &bitLenTable, kBitLenTableSize);

  byte lengths[kHuffTableSize];
  if (!ReadCodeLengths(lengths)) return Stop(DecodeResult::kCorrupt);
  tablesRead = true;
  if (input.inAddr > readTop) return Stop(DecodeResult::kCorrupt);
  MakeDecodeTables(lengths, &mainTable, kMainTableSize);
  MakeDecodeTables(lengths + kMainTableSize, &distTable, kDistTableSize);
  MakeDecodeTables(lengths + kMainTableSize + kDistTableSize, &lowDistTable, kLowDistTableSize);
  MakeDecodeTables(lengths + kMainTableSize + kDistTableSize + kLowDistTableSize, &repLenTable,
                   kRepLenTableSize);
  MemCpy(oldTable, lengths, sizeof(oldTable));
  return true;
}

// The 404 code lengths through the bit-length table. A repeat of the previous length
// as the very first code has nothing to repeat: corrupt data.
bool Decompressor::ReadCodeLengths(byte *lengths) {
  for (uint32 i = 0; i < kHuffTableSize;) {
    if (input.inAddr > readTop - kTableSymbolMargin && !RefillInput()) return false;
    uint32 code = DecodeNumber(input, bitLenTable);
    if (code < 16) {
      lengths[i] = static_cast<byte>((code + oldTable[i]) & 15);
      i++;
      continue;
    }
    uint32 count;
    if (code == kRepeatShort || code == kZerosShort)
      count = input.ReadBits(3) + 3;
    else
      count = input.ReadBits(7) + 11;
    if (code == kRepeatShort || code == kRepeatLong) {
      if (i == 0) return false;
      for (; count > 0 && i < kHuffTableSize; count--, i++) lengths[i] = lengths[i - 1];
    } else {
      for (; count > 0 && i < kHuffTableSize; count--, i++) lengths[i] = 0;
    }
  }
  return true;
}
