// The program texts the packer puts into filter records for the standard filters:
// each has the length and CRC-32 by which decoders recognise its kind and a valid
// check byte, so that every decoder runs its native transform for it. The text is
// not run as instructions by a decoder that recognises it; one that did not would
// find a program that returns at once.
#pragma once

#include <cstdint>
#include <vector>

// The text of kind 1..7; empty for any other kind.
std::vector<uint8_t> StandardProgramText(uint32_t kind);
