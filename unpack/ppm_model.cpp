// PpmModel: not built yet. No block header is accepted, so a PPM block ends the
// entry at its header, and the caller's CRC check reports the entry.
#include "unpack/ppm_model.h"

PpmModel::~PpmModel() {}

bool PpmModel::StartBlock(Decompressor *decompressor, int *escChar) {
  (void)decompressor;
  (void)escChar;
  return false;
}

int PpmModel::DecodeSymbol() { return -1; }
