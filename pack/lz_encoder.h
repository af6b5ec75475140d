// LzEncoder: the packer's compressor for unpack version 29 (LZ blocks with Huffman
// tables over a 4 MB window). One object compresses a sequence of entries; a solid
// entry continues the window, the tables and the distance history of the entry
// before it, as the decoder does for the entries of a solid archive.
//
// Levels trade speed for size: 1 fastest, 3 default, 5 best (method bytes 0x31 to
// 0x35). Every level writes the same format; only the search effort differs.
//
// An entry is streamed: its bytes come in any number of Feed calls and are
// compressed in pieces of kPieceSize, so memory stays the window, the match tables
// and one block of symbols whatever the entry's size. The pieces fall where a whole
// entry given at once would have been cut, so the output does not depend on how the
// caller splits its input. A piece is where a stage that transforms input before
// matching (a filter) or codes it another way (PPM blocks) takes over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class LzEncoder {
 public:
  // level 1..5 (1 fastest, 3 default, 5 best); 0 is "store" and never reaches it.
  // filters: transform the data where its content shows that a standard filter pays
  // (x86 code, images, audio, fixed-width records) and tell the decoder in records.
  explicit LzEncoder(int level, bool filters = false);
  ~LzEncoder();

  // Bytes compressed at a time: the match finder's room for new data.
  static const size_t kPieceSize;

  // Starts an entry whose stream is appended to out. solid=true continues the
  // window, tables and distances of the previous entry (the decoder's solid
  // continuation); false starts fresh. An entry has at least one byte: an empty
  // entry is stored and never started.
  void StartEntry(std::vector<uint8_t> &out, bool solid);
  // Takes the entry's next bytes. Finished blocks are appended to out; the caller
  // may empty out between calls (the bits of an unfinished byte stay here).
  void Feed(const uint8_t *data, size_t size);
  // Compresses what is left and ends the stream on a byte boundary.
  void FinishEntry();

  // The whole entry in one call.
  void Compress(const uint8_t *data, size_t size, bool solid, std::vector<uint8_t> &out);

 private:
  void EncodePiece(const uint8_t *data, size_t size);
  // Codes bytes as they are, continuing what is coded so far.
  void CodeBytes(const uint8_t *data, size_t size);
  // Codes the part of a filter region inside a piece: blocks cut at the region's
  // block size (a multiple of its unit), each transformed after its record.
  void CodeFiltered(const uint8_t *data, uint64_t from, uint64_t to, const struct FilterRegion &region);

  struct State;
  std::unique_ptr<State> state;
};
