// Decompressor: turns the packed data of one entry (unpack version 29 or 36) back into
// its bytes. The stream is a sequence of blocks, LZ (Huffman-coded literals and
// matches against a 4 MB sliding window) or PPM, with filter records that transform
// stretches of the window while it is written out. Packed bytes come from a
// PackedSource, unpacked bytes leave through an UnpackedSink (unpack/decoder_io.h).
//
// One Decompressor serves a whole archive: a solid entry continues with the window,
// tables, filters and PPM model that the previous entry left.
//
// Corrupt data never makes the decoder read or write outside its buffers: symbols
// index only inside their tables, window positions are reduced modulo the window
// size, and input read past the valid bytes is zeros until a check stops the entry.
// The decoder shows and logs nothing: Init and Decompress return how they ended, and
// the caller judges the entry by its CRC and size and decides what a failure means.
//
// Two ways through the symbols give the same bytes: the quick one (lookup tables for
// short codes, match copies by words and without masking away from the window end)
// and the exact one (each symbol by the comparison rule, each byte copied and masked
// one at a time). exactPath selects the second; tests run both on the same streams.
#pragma once

#include "platform/system_types.h"
#include "unpack/bit_input.h"
#include "unpack/decoder_io.h"
#include "unpack/filter_records.h"
#include "unpack/filter_vm.h"
#include "unpack/huffman.h"
#include "unpack/ppm_model.h"

constexpr uint32 kWindowSize = 0x400000;
constexpr uint32 kWindowMask = kWindowSize - 1;
// Free window space kept ahead of the decoding position: the longest LZ match.
constexpr uint32 kMaxLzMatch = 260;

// Kind of the current block.
// Main symbols: 0..255 literals, then these.
constexpr uint32 kSymbolEndOfBlock = 256;
constexpr uint32 kSymbolFilter = 257;
constexpr uint32 kSymbolRepeat = 258;
constexpr uint32 kSymbolOldDistance = 259;    // 259..262
constexpr uint32 kSymbolShortDistance = 263;  // 263..270
constexpr uint32 kSymbolFullMatch = 271;      // 271..298

enum LzBlockType { BlockLz = 0, BlockPpm = 1 };

class Decompressor {
 public:
  // Both ends are the caller's and must outlive the decoder. Allocates nothing: the
  // window comes with Init.
  Decompressor(PackedSource *source, UnpackedSink *sink);
  ~Decompressor();
  Decompressor(const Decompressor &) = delete;
  Decompressor &operator=(const Decompressor &) = delete;

  // Allocates the window (once; it comes zeroed from the system, so that a match
  // reaching before the first byte ever decoded copies zeros) and resets the state
  // as for a non-solid entry. kOutOfMemory when the window cannot be had; the
  // decoder is then unusable until an Init succeeds.
  [[nodiscard]] DecodeResult Init();
  // Decodes one entry from the source into the sink; destUnpSize must be set. A
  // solid entry continues the window, tables, filters and PPM model of the one
  // before. Versions other than 29 and 36 decode nothing (kCorrupt).
  [[nodiscard]] DecodeResult Decompress(int version, bool solid);

  // Unpacked size of the current entry, set by the caller before each Decompress.
  int64 destUnpSize = 0;
  // Bytes written out for the current entry so far (also counting bytes beyond
  // destUnpSize that the clamp dropped).
  int64 writtenFileSize = 0;
  // Decode by the exact path instead of the quick one (tests compare the two).
  bool exactPath = false;
  // The filter machine, for tests and fuzzing that shorten its step budget.
  FilterVm &FilterMachine() { return vm; }

  // The input side, public for the tests of the refill. input holds the packed bytes
  // from input.inBuf[0] to readTop (exclusive), zeros behind them; the reader is at
  // input.inAddr/inBit. readBorder is readTop less the most one LZ symbol reads:
  // below it the symbol loop reads without checking.
  //
  // RefillInput moves the unread bytes down when more than half of the buffer is
  // consumed and appends what the source gives (whole 16-byte blocks). False when the
  // source failed or the reader has already passed the valid bytes (both recorded
  // as the result of the decode).
  bool RefillInput();
  BitInput input;
  int readTop = 0;
  int readBorder = 0;

 private:
  enum class Step { Continue, Stop, StopWithoutFlush };

  void ResetState(bool solid);
  // Records why decoding stops (the first reason counts); returns false.
  bool Stop(DecodeResult why);
  // Whether the sink refused bytes or memory ran out: nothing more is written.
  bool Halted() const { return result == DecodeResult::kSinkStopped || result == DecodeResult::kOutOfMemory; }
  // The symbol loop; false when it ended without wanting the final flush.
  template <bool kExact>
  bool DecodeSymbols();
  template <bool kExact>
  bool DecodeLzSymbol();
  // The quick path's run of LZ symbols (lz_quick_run.cpp).
  bool DecodeLzRun();
  template <bool kExact>
  uint32 DecodeSymbol(const DecodeTable &table);
  template <bool kExact, class Reader>
  uint32 ReadFullDistance(Reader &in);
  Step DecodePpmSymbol();
  Step CopyPpmMatch(uint32 length, uint32 distance);
  template <bool kExact>
  void CopyMatch(uint32 length, uint32 distance);
  void PushDistance(uint32 distance);
  bool ReadBlockEnd();
  bool ReadCodeTables();
  bool ReadCodeLengths(byte *lengths);

  // Filter records and the write-out (filter_records.cpp).
  bool ReadFilterLz();
  bool ReadFilterPpm();
  bool AddFilter(uint32 firstByte, const byte *body, uint32 length);
  bool ParseFilterRecord(uint32 firstByte, BitInput &record, uint32 stored);
  void ClearFilters();
  void ExecuteFilter(PendingFilter *pending);
  void FlushWindow();
  void WriteWindowRange(uint32 start, uint32 end);
  void WriteOutput(const byte *data, uint32 size);

  PackedSource *source;
  UnpackedSink *sink;
  DecodeResult result = DecodeResult::kOk;
  byte *window = nullptr;
  uint32 unpPtr = 0;
  uint32 wrPtr = 0;
  uint32 oldDist[4] = {};
  uint32 lastDist = 0;
  uint32 lastLength = 0;
  uint32 prevLowDist = 0;
  int lowDistRepCount = 0;

  DecodeTable mainTable;
  DecodeTable distTable;
  DecodeTable lowDistTable;
  DecodeTable repLenTable;
  DecodeTable bitLenTable;
  byte oldTable[kHuffTableSize] = {};
  bool tablesRead = false;

  LzBlockType blockType = BlockLz;
  int ppmEscChar = 2;
  PpmModel ppm;

  FilterVm vm;
  // Owned filters, indexed in order of first appearance, with the block length each
  // last used.
  Array<Filter *> filterTable;
  Array<uint32> oldFilterLengths;
  uint32 lastFilter = 0;
  // Owned blocks waiting for their filter, in record order; empty slots are null.
  Array<PendingFilter *> pendingFilters;
  // Private reader of a record's body; made with the first record.
  BitInput *recordInput = nullptr;
};
