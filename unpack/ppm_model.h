// PpmModel: the model, memory and range decoder of PPM blocks. The decompressor owns
// one; StartBlock reads a block header from the decompressor's input and (re)starts
// the model, DecodeSymbol yields the block's bytes one at a time. Matches, new tables,
// filter records and the end of the data are escape sequences that the decompressor
// interprets on top of these bytes.
#pragma once

#include "platform/system_types.h"

class Decompressor;

class PpmModel {
 public:
  PpmModel() = default;
  ~PpmModel();
  PpmModel(const PpmModel &) = delete;
  PpmModel &operator=(const PpmModel &) = delete;

  // Reads a PPM block header at the decompressor's input (byte-aligned; its first
  // byte has the top bit set) and starts decoding the block; may set *escChar. False
  // when there is no model to continue or the header asks for none.
  bool StartBlock(Decompressor *decompressor, int *escChar);
  // The next byte of the block, or -1 when the data do not fit the model.
  int DecodeSymbol();
};
