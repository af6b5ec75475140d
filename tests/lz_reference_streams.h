// Reference streams of an independent encoder (tests/data/lz-streams) as the packed
// data of archive entries, for the tests of the extraction driver, the comment reader
// and the packer's commands.
#pragma once

#include <string>

#include "extract_fixture.h"

namespace extract_test {

// A reference stream: its packed data and the bytes it decodes to.
struct ReferenceStream {
  Bytes packed;
  Bytes out;
};

inline ReferenceStream LoadStream(const std::string &name) {
  std::string dir = std::string(ZOX_TEST_DATA) + "/lz-streams/";
  ReferenceStream stream{ReadBytes(dir + name + ".packed"), ReadBytes(dir + name + ".out")};
  EXPECT_FALSE(stream.packed.empty()) << "missing reference stream " << dir << name;
  return stream;
}

// The header of a compressed entry of `out` whose packed data is `packed`.
inline FileHeaderFields CompressedHeader(const std::string &name, const Bytes &packed, const Bytes &out,
                                         uint8_t unpVer = 29, uint16 extraFlags = 0) {
  FileHeaderFields head = FixtureArchive::StoredHeader(name, out);
  head.packSize = packed.size();
  head.method = 0x33;
  head.unpVer = unpVer;
  head.flags |= extraFlags;
  return head;
}

}  // namespace extract_test
