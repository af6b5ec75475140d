// The code-length header of an LZ block: the 20 lengths of the bit-length code, then
// the 404 lengths of the four tables coded with it, either afresh or relative to the
// lengths of the previous block (each length as its difference modulo 16), with run
// codes for repeated and zero lengths.
#pragma once

#include <cstdint>

#include "pack/lz_bit_writer.h"
#include "unpack/huffman.h"

// Writes the header for lengths (kHuffTableSize of them), starting with the byte
// alignment and the two flag bits, in whichever of the two forms is shorter. old is
// the decoder's table of previous lengths (all zero before the first table).
void WriteCodeLengths(LzBitWriter &out, const uint8_t *lengths, const uint8_t *old);

// Bits WriteCodeLengths would write after the alignment.
uint32_t CodeLengthsBits(const uint8_t *lengths, const uint8_t *old);
