// Code lengths for the canonical Huffman codes of the LZ format: optimal lengths for
// the given symbol frequencies, limited to a maximum length (15 in this format).
#pragma once

#include <cstddef>
#include <cstdint>

// Sets lengths[i] for count symbols from freqs[i]: 0 for a symbol of frequency 0,
// otherwise 1..maxLength. A single used symbol gets length 1. The lengths always
// form a code that is complete or, with one used symbol, half full.
void BuildCodeLengths(const uint32_t *freqs, size_t count, int maxLength, uint8_t *lengths);

// Canonical codes of lengths in the decoder's order: by length, then by symbol.
void AssignCanonicalCodes(const uint8_t *lengths, size_t count, uint32_t *codes);
