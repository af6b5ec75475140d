// Files of the kinds the packer filters, made from a seed: an x86 executable (PE or
// ELF headers, code with many calls to a few hundred functions), a 16-bit stereo PCM
// wave file, a 24-bit bitmap, and a table of fixed-width records. Each is shaped so
// that its filter pays, as it does on real files of the kind.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace filter_samples {

using Data = std::vector<uint8_t>;

inline void Put16(Data &d, size_t at, uint32_t v) {
  d[at] = static_cast<uint8_t>(v);
  d[at + 1] = static_cast<uint8_t>(v >> 8);
}

inline void Put32(Data &d, size_t at, uint32_t v) {
  Put16(d, at, v);
  Put16(d, at + 2, v >> 16);
}

// Code: instructions from a small vocabulary, and calls (E8 with a relative operand)
// to one of 300 functions, so that the calls' absolute targets repeat.
inline void FillCode(Data &d, size_t from, uint32_t seed) {
  static const std::vector<std::vector<uint8_t>> kInstructions = {
      {0x55}, {0x8B, 0xEC}, {0x83, 0xEC, 0x10}, {0x8B, 0x45, 0x08}, {0x89, 0x45, 0xFC}, {0x5D, 0xC3},
      {0x33, 0xC0}, {0x85, 0xC0}, {0x74, 0x05}, {0x50}, {0x6A, 0x00}, {0x8D, 0x4D, 0xF0}};
  std::mt19937 rng(seed);
  std::vector<uint32_t> functions(300);
  for (uint32_t &f : functions) f = static_cast<uint32_t>(rng() % d.size());
  size_t at = from;
  while (at + 8 < d.size()) {
    if (rng() % 3 == 0) {
      uint32_t target = functions[rng() % functions.size()];
      d[at] = 0xE8;
      Put32(d, at + 1, target - static_cast<uint32_t>(at + 5));
      at += 5;
    } else {
      const std::vector<uint8_t> &ins = kInstructions[rng() % kInstructions.size()];
      std::memcpy(&d[at], ins.data(), ins.size());
      at += ins.size();
    }
  }
}

inline Data PeExecutable(size_t size, uint32_t seed, uint32_t machine = 0x14C) {
  Data d(size, 0);
  d[0] = 'M';
  d[1] = 'Z';
  Put32(d, 0x3C, 0x80);
  std::memcpy(&d[0x80], "PE\0\0", 4);
  Put16(d, 0x84, machine);
  FillCode(d, 0x200, seed);
  return d;
}

inline Data ElfExecutable(size_t size, uint32_t seed) {
  Data d(size, 0);
  std::memcpy(&d[0], "\x7F" "ELF", 4);
  d[4] = 2;  // 64-bit
  d[5] = 1;  // little-endian
  Put16(d, 18, 62);  // x86-64
  FillCode(d, 0x100, seed);
  return d;
}

// Two channels of slowly changing tones with a little noise.
inline Data WaveFile(uint32_t frames, uint32_t seed) {
  Data d(44 + frames * 4, 0);
  std::memcpy(&d[0], "RIFF", 4);
  Put32(d, 4, static_cast<uint32_t>(d.size() - 8));
  std::memcpy(&d[8], "WAVEfmt ", 8);
  Put32(d, 16, 16);
  Put16(d, 20, 1);           // PCM
  Put16(d, 22, 2);           // channels
  Put32(d, 24, 44100);
  Put32(d, 28, 44100 * 4);
  Put16(d, 32, 4);           // bytes per frame
  Put16(d, 34, 16);          // bits per sample
  std::memcpy(&d[36], "data", 4);
  Put32(d, 40, frames * 4);
  std::mt19937 rng(seed);
  for (uint32_t i = 0; i < frames; i++) {
    double t = i / 44100.0;
    int left = static_cast<int>(9000 * std::sin(2 * M_PI * 440 * t) + 3000 * std::sin(2 * M_PI * 97 * t)) +
               static_cast<int>(rng() % 64);
    int right = static_cast<int>(7000 * std::sin(2 * M_PI * 330 * t + 1)) + static_cast<int>(rng() % 64);
    Put16(d, 44 + i * 4, static_cast<uint32_t>(left));
    Put16(d, 44 + i * 4 + 2, static_cast<uint32_t>(right));
  }
  return d;
}

// A smooth picture with noise; rows are padded to 4 bytes as the format says.
inline Data BitmapFile(uint32_t width, uint32_t height, uint32_t seed) {
  uint32_t stride = (width * 3 + 3) / 4 * 4;
  Data d(54 + stride * height, 0);
  d[0] = 'B';
  d[1] = 'M';
  Put32(d, 2, static_cast<uint32_t>(d.size()));
  Put32(d, 10, 54);
  Put32(d, 14, 40);
  Put32(d, 18, width);
  Put32(d, 22, height);
  Put16(d, 26, 1);
  Put16(d, 28, 24);
  std::mt19937 rng(seed);
  for (uint32_t y = 0; y < height; y++) {
    for (uint32_t x = 0; x < width; x++) {
      size_t at = 54 + y * stride + x * 3;
      double shade = 100 + 60 * std::sin(x / 17.0) * std::cos(y / 23.0);
      d[at] = static_cast<uint8_t>(shade + x / 4 + rng() % 5);
      d[at + 1] = static_cast<uint8_t>(shade + y / 3 + rng() % 5);
      d[at + 2] = static_cast<uint8_t>(shade + rng() % 5);
    }
  }
  return d;
}

// Records of 12 bytes: a counter, a slowly growing value and two small fields.
inline Data RecordTable(uint32_t count, uint32_t seed) {
  Data d(static_cast<size_t>(count) * 12);
  std::mt19937 rng(seed);
  uint32_t value = 1000;
  for (uint32_t i = 0; i < count; i++) {
    value += rng() % 50;
    Put32(d, i * 12, i * 3 + 100000);
    Put32(d, i * 12 + 4, value);
    Put16(d, i * 12 + 8, 7 + rng() % 3);
    Put16(d, i * 12 + 10, 0x4000 + (i >> 6));
  }
  return d;
}

}  // namespace filter_samples
