// Archives built block by block for the tests of the comment reader and the script:
// sub-blocks (a comment among them) between a main header and an end-of-archive
// block, optionally behind a module.
#pragma once

#include <string>
#include <vector>

#include "extract_fixture.h"
#include "pack/blocks.h"

namespace extract_test {

using ::Bytes;

// A sub-block header with its data behind it; `fields` may be spoilt by the caller.
inline FileHeaderFields SubHeader(const std::string &name, const Bytes &data, uint32 fileAttr = 0) {
  FileHeaderFields f;
  f.type = kSubHead;
  f.nameField = Text(name);
  f.packSize = data.size();
  f.unpSize = data.size();
  f.fileCrc = Crc32Of(data.data(), data.size());
  f.fileAttr = fileAttr;
  return f;
}

inline Bytes Block(const FileHeaderFields &f, const Bytes &data, const HeaderOverrides &overrides = {}) {
  Bytes out = EncodeFileHeader(f, overrides);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

inline Bytes CommentBlock(const Bytes &text, bool utf16 = false) {
  return Block(SubHeader("CMT", text, utf16 ? 1 : 0), text);
}

inline Bytes Join(const std::vector<Bytes> &parts) {
  Bytes out;
  for (const Bytes &part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Marker, main header (with mainFlags), the blocks, an end-of-archive block.
inline Bytes ArchiveOf(const std::vector<Bytes> &blocks, uint16 mainFlags = 0, const Bytes &prefix = {}) {
  MainHeaderFields main;
  main.flags = mainFlags;
  Bytes out = Join({prefix, MarkerBlock(), EncodeMainHeader(main)});
  out = Join({out, Join(blocks), EncodeEndArcHeader({})});
  return out;
}

inline Bytes Utf16(const std::u16string &text) {
  Bytes out;
  for (char16_t unit : text) {
    out.push_back(static_cast<uint8_t>(unit));
    out.push_back(static_cast<uint8_t>(unit >> 8));
  }
  return out;
}

}  // namespace extract_test
