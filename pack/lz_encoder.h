// LzEncoder: the packer's compressor for unpack version 29 (LZ blocks with Huffman
// tables over a 4 MB window). One object compresses a sequence of entries; a solid
// entry continues the window, the tables and the distance history of the entry
// before it, as the decoder does for the entries of a solid archive.
//
// Levels trade speed for size: 1 fastest, 3 default, 5 best (method bytes 0x31 to
// 0x35). Every level writes the same format; only the search effort differs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class LzEncoder {
 public:
  explicit LzEncoder(int level);  // 1..5 (1 fastest, 3 default, 5 best); 0 is "store" and never reaches it
  ~LzEncoder();
  // Compresses one entry. solid=true continues the window, tables and distances of the previous call
  // (the decoder's solid continuation); false starts fresh. Appends the stream to out.
  void Compress(const uint8_t *data, size_t size, bool solid, std::vector<uint8_t> &out);

 private:
  struct State;
  std::unique_ptr<State> state;
};
