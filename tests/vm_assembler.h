// A small assembler for the filter machine, so that tests write programs as text:
//
//   Bytes text = AssembleVm(R"(
//       mov r1, 0            ; registers r0..r7, immediates in decimal or 0x hex
//     loop:                  ; labels name command indexes
//       add.b [r1], 1        ; ".b" selects byte mode
//       inc r1
//       cmp r1, r4
//       jb loop              ; a label: the short relative form when it fits
//       mov [r3+0x20], 0     ; memory: [rN], [rN+disp], [address]
//   )");
//
// The text starts with its check byte (the XOR of the bytes after it), then the
// static-data bit and the data of a ".static" line, then the instructions. Padding
// (when on) ends the text on a byte boundary with commands that change nothing
// (mov r0, r0 and nop), because the machine parses every byte of the text as
// instructions. A jump operand written as a number is put into the text as it is
// (values of 256 and up are absolute, smaller ones relative, as the machine reads them).
//
// The tests, the fuzz seeds and the benchmark use it; a mistake in a source is a
// mistake in the caller, so it ends the program with the line and what is wrong.
#pragma once

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "unpack/filter_vm.h"

using VmBytes = std::vector<uint8_t>;

class VmBitWriter {
 public:
  void Put(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; i--) {
      if (count % 8 == 0) bytes.push_back(0);
      if ((value >> i) & 1) bytes.back() |= static_cast<uint8_t>(0x80 >> (count % 8));
      count++;
    }
  }
  // The shortest form of the machine's variable-length number.
  void Number(uint32_t v) {
    if (v < 16) {
      Put(0, 2);
      Put(v, 4);
    } else if (v < 256) {
      Put(1, 2);
      Put(v, 8);
    } else if (v >= 0xFFFFFF00u) {
      Put(1, 2);
      Put(0, 4);
      Put(v & 0xFF, 8);
    } else if (v < 0x10000) {
      Put(2, 2);
      Put(v, 16);
    } else {
      Put(3, 2);
      Put(v >> 16, 16);
      Put(v & 0xFFFF, 16);
    }
  }
  size_t count = 0;
  VmBytes bytes;
};

namespace vm_asm_detail {

struct Mnemonic {
  const char *name;
  uint32_t opCode;
  int operands;
  bool byteMode;  // a byte-mode bit is in the text
  bool jump;
};

inline const std::vector<Mnemonic> &Mnemonics() {
  static const std::vector<Mnemonic> table = {
      {"mov", VmMov, 2, true, false},     {"cmp", VmCmp, 2, true, false},
      {"add", VmAdd, 2, true, false},     {"sub", VmSub, 2, true, false},
      {"jz", VmJz, 1, false, true},       {"jnz", VmJnz, 1, false, true},
      {"inc", VmInc, 1, true, false},     {"dec", VmDec, 1, true, false},
      {"jmp", VmJmp, 1, false, true},     {"xor", VmXor, 2, true, false},
      {"and", VmAnd, 2, true, false},     {"or", VmOr, 2, true, false},
      {"test", VmTest, 2, true, false},   {"js", VmJs, 1, false, true},
      {"jns", VmJns, 1, false, true},     {"jb", VmJb, 1, false, true},
      {"jbe", VmJbe, 1, false, true},     {"ja", VmJa, 1, false, true},
      {"jae", VmJae, 1, false, true},     {"push", VmPush, 1, false, false},
      {"pop", VmPop, 1, false, false},    {"call", VmCall, 1, false, true},
      {"ret", VmRet, 0, false, false},    {"not", VmNot, 1, true, false},
      {"shl", VmShl, 2, true, false},     {"shr", VmShr, 2, true, false},
      {"sar", VmSar, 2, true, false},     {"neg", VmNeg, 1, true, false},
      {"pusha", VmPusha, 0, false, false}, {"popa", VmPopa, 0, false, false},
      {"pushf", VmPushf, 0, false, false}, {"popf", VmPopf, 0, false, false},
      {"movzx", VmMovzx, 2, false, false}, {"movsx", VmMovsx, 2, false, false},
      {"xchg", VmXchg, 2, true, false},   {"mul", VmMul, 2, true, false},
      {"div", VmDiv, 2, true, false},     {"adc", VmAdc, 2, true, false},
      {"sbb", VmSbb, 2, true, false},     {"nop", VmNop, 0, false, false},
  };
  return table;
}

inline std::string Trim(const std::string &s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

inline bool ParseNumber(const std::string &s, uint32_t *value) {
  if (s.empty()) return false;
  bool negative = s[0] == '-';
  std::string digits = negative ? s.substr(1) : s;
  if (digits.empty() || !isdigit(static_cast<unsigned char>(digits[0]))) return false;
  size_t used = 0;
  unsigned long long v = std::stoull(digits, &used, 0);
  if (used != digits.size()) return false;
  *value = static_cast<uint32_t>(negative ? 0 - v : v);
  return true;
}

inline bool ParseRegister(const std::string &s, uint32_t *reg) {
  if (s.size() != 2 || (s[0] != 'r' && s[0] != 'R') || s[1] < '0' || s[1] > '7') return false;
  *reg = static_cast<uint32_t>(s[1] - '0');
  return true;
}

[[noreturn]] inline void Fail(int line, const std::string &what) {
  std::fprintf(stderr, "vm assembler: line %d: %s\n", line, what.c_str());
  std::abort();
}

struct Line {
  int number;
  std::string mnemonic;
  std::vector<std::string> operands;
};

}  // namespace vm_asm_detail

// Assembles source into a program text.
inline VmBytes AssembleVm(const std::string &source, bool pad = true) {
  using namespace vm_asm_detail;
  std::map<std::string, uint32_t> labels;
  std::vector<Line> lines;
  VmBytes staticData;
  bool hasStatic = false;
  std::istringstream in(source);
  std::string raw;
  int lineNumber = 0;
  while (std::getline(in, raw)) {
    lineNumber++;
    std::string text = Trim(raw.substr(0, raw.find(';')));
    while (!text.empty() && text.find(':') != std::string::npos &&
           text.find(':') < text.find_first_of(" \t,[")) {
      size_t colon = text.find(':');
      labels[Trim(text.substr(0, colon))] = static_cast<uint32_t>(lines.size());
      text = Trim(text.substr(colon + 1));
    }
    if (text.empty()) continue;
    size_t space = text.find_first_of(" \t");
    Line line{lineNumber, text.substr(0, space), {}};
    std::string rest = space == std::string::npos ? "" : Trim(text.substr(space));
    if (line.mnemonic == ".static") {
      hasStatic = true;
      std::istringstream bytes(rest);
      std::string b;
      while (bytes >> b) staticData.push_back(static_cast<uint8_t>(std::stoul(b, nullptr, 0)));
      continue;
    }
    std::stringstream ops(rest);
    std::string op;
    while (std::getline(ops, op, ',')) line.operands.push_back(Trim(op));
    lines.push_back(line);
  }

  VmBitWriter w;
  w.Put(0, 8);  // the check byte, set at the end
  w.Put(hasStatic ? 1 : 0, 1);
  if (hasStatic) {
    w.Number(static_cast<uint32_t>(staticData.size() - 1));
    for (uint8_t b : staticData) w.Put(b, 8);
  }
  auto operand = [&](const Line &line, const std::string &s, bool byteMode, bool jump, uint32_t index) {
    uint32_t reg, value;
    if (ParseRegister(s, &reg)) {
      w.Put(8 | reg, 4);
    } else if (s.size() > 2 && s.front() == '[' && s.back() == ']') {
      std::string inner = Trim(s.substr(1, s.size() - 2));
      size_t plus = inner.find('+');
      if (ParseRegister(inner, &reg)) {
        w.Put(2, 3);  // 010rrr
        w.Put(reg, 3);
      } else if (plus != std::string::npos && ParseRegister(Trim(inner.substr(0, plus)), &reg) &&
                 ParseNumber(Trim(inner.substr(plus + 1)), &value)) {
        w.Put(6, 4);  // 0110rrr
        w.Put(reg, 3);
        w.Number(value);
      } else if (ParseNumber(inner, &value)) {
        w.Put(7, 4);  // 0111
        w.Number(value);
      } else {
        Fail(line.number, "bad memory operand " + s);
      }
    } else if (ParseNumber(s, &value) || (jump && labels.count(s) != 0)) {
      if (jump && labels.count(s) != 0) {
        int64_t delta = static_cast<int64_t>(labels[s]) - index;
        if (delta >= 0 && delta <= 7) value = static_cast<uint32_t>(delta);
        else if (delta >= -8 && delta <= -1) value = static_cast<uint32_t>(delta + 16);
        else if (delta >= 8 && delta <= 127) value = static_cast<uint32_t>(delta + 8);
        else if (delta >= -128 && delta <= -9) value = static_cast<uint32_t>(delta + 264);
        else value = labels[s] + 256;
      }
      w.Put(0, 2);
      if (byteMode)
        w.Put(value & 0xFF, 8);
      else
        w.Number(value);
    } else {
      Fail(line.number, "bad operand " + s);
    }
  };
  for (size_t index = 0; index < lines.size(); index++) {
    const Line &line = lines[index];
    std::string name = line.mnemonic;
    bool byteMode = name.size() > 2 && name.compare(name.size() - 2, 2, ".b") == 0;
    if (byteMode) name = name.substr(0, name.size() - 2);
    const Mnemonic *m = nullptr;
    for (const Mnemonic &candidate : Mnemonics()) {
      if (name == candidate.name) m = &candidate;
    }
    if (m == nullptr) Fail(line.number, "unknown instruction " + line.mnemonic);
    if (byteMode && !m->byteMode) Fail(line.number, "no byte mode for " + name);
    if (static_cast<int>(line.operands.size()) != m->operands)
      Fail(line.number, name + " takes " + std::to_string(m->operands) + " operands");
    if (m->opCode < 8)
      w.Put(m->opCode, 4);
    else
      w.Put(m->opCode + 24, 6);
    if (m->byteMode) w.Put(byteMode ? 1 : 0, 1);
    for (const std::string &op : line.operands) operand(line, op, byteMode, m->jump, static_cast<uint32_t>(index));
  }
  if (pad) {
    int fill = static_cast<int>((8 - w.count % 8) % 8);
    if (fill % 2 == 1) {  // mov r0, r0: 13 bits
      w.Put(0, 4);
      w.Put(0, 1);
      w.Put(8, 4);
      w.Put(8, 4);
      fill = static_cast<int>((8 - w.count % 8) % 8);
    }
    while (fill != 0) {  // nop: 6 bits
      w.Put(63, 6);
      fill = static_cast<int>((8 - w.count % 8) % 8);
    }
  }
  VmBytes text = w.bytes;
  uint8_t check = 0;
  for (size_t i = 1; i < text.size(); i++) check ^= text[i];
  text[0] = check;
  return text;
}
