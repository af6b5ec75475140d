// Reference streams made by an independent encoder: every stream decoded in the
// manifest's order, with one decoder kept along each solid chain, must give its .out
// file exactly and end without a complaint, through the quick path and through the
// exact path (over memory), and once more through the quick path over the real
// packed-data stream into a file.
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "lz_stream_builder.h"

namespace {

const std::string kDir = std::string(ZOX_TEST_DATA) + "/lz-streams/";

struct StreamCase {
  std::string name;
  int version = 29;
  int64 destUnpSize = 0;
  bool solid = false;
  std::string after;  // empty: a new decoder
};

std::string ReadText(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The text after "key": in a record, up to the next comma or line end.
std::string Field(const std::string &record, const std::string &key) {
  size_t at = record.find("\"" + key + "\":");
  if (at == std::string::npos) return "";
  at += key.size() + 3;
  while (at < record.size() && record[at] == ' ') at++;
  size_t end = record.find_first_of(",\n", at);
  std::string value = record.substr(at, end - at);
  if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
  return value;
}

// The few fields of manifest.json the decoder needs; one record per "{ ... }" in
// "streams" (the records hold no nested objects).
std::vector<StreamCase> ReadManifest() {
  std::string text = ReadText(kDir + "manifest.json");
  std::vector<StreamCase> cases;
  size_t at = text.find("\"streams\"");
  if (at == std::string::npos) return cases;
  while ((at = text.find('{', at)) != std::string::npos) {
    size_t end = text.find('}', at);
    std::string record = text.substr(at, end - at);
    StreamCase c;
    c.name = Field(record, "name");
    c.version = std::stoi(Field(record, "unp_ver"));
    c.destUnpSize = std::stoll(Field(record, "dest_unp_size"));
    c.solid = Field(record, "solid") == "true";
    std::string after = Field(record, "after");
    if (after != "null") c.after = after;
    cases.push_back(c);
    at = end;
  }
  return cases;
}

// Streams whose parts are decoded by components not built yet.
const char *MissingPart(const std::string &name) {
  if (name.rfind("ppm_", 0) == 0) return "needs the PPM decoder (PPM blocks), not built yet";
  return nullptr;
}

// The chain a stream belongs to, from its first stream (after = null) to itself.
std::vector<StreamCase> ChainEndingAt(const std::vector<StreamCase> &all, const std::string &name) {
  std::map<std::string, StreamCase> byName;
  for (const StreamCase &c : all) byName[c.name] = c;
  std::vector<StreamCase> chain;
  for (std::string at = name; !at.empty(); at = byName[at].after) chain.insert(chain.begin(), byName[at]);
  return chain;
}

class LzReferenceStream : public ::testing::TestWithParam<std::string> {};

void DecodeChain(const std::vector<StreamCase> &chain, bool exact, bool toFile) {
  DecoderHarness harness(exact, toFile);
  for (const StreamCase &c : chain) {
    SCOPED_TRACE(c.name);
    Bytes out = harness.DecodeFile(kDir + c.name + ".packed", c.destUnpSize, c.solid, c.version);
    EXPECT_EQ(harness.lastResult, DecodeResult::kOk);
    Bytes expected = DecoderHarness::ReadWholeFile(kDir + c.name + ".out");
    ASSERT_EQ(out.size(), expected.size());
    size_t first = 0;
    while (first < out.size() && out[first] == expected[first]) first++;
    ASSERT_EQ(first, out.size()) << "first difference at byte " << first;
    if (toFile) {
      EXPECT_EQ(harness.stream.UnpackedCrc(), Crc32Of(expected.data(), expected.size()));
    }
  }
}

TEST_P(LzReferenceStream, DecodesExactlyOnBothPaths) {
  std::vector<StreamCase> all = ReadManifest();
  std::vector<StreamCase> chain = ChainEndingAt(all, GetParam());
  for (const StreamCase &c : chain) {
    if (const char *missing = MissingPart(c.name)) GTEST_SKIP() << c.name << " " << missing;
  }
  {
    SCOPED_TRACE("quick path");
    DecodeChain(chain, false, false);
  }
  {
    SCOPED_TRACE("exact path");
    DecodeChain(chain, true, false);
  }
  {
    SCOPED_TRACE("quick path into a file");
    DecodeChain(chain, false, true);
  }
}

std::vector<std::string> StreamNames() {
  std::vector<std::string> names;
  for (const StreamCase &c : ReadManifest()) names.push_back(c.name);
  return names;
}

INSTANTIATE_TEST_SUITE_P(Manifest, LzReferenceStream, ::testing::ValuesIn(StreamNames()),
                         [](const ::testing::TestParamInfo<std::string> &info) { return info.param; });

// Streams whose filters or PPM blocks are not decoded yet still run through the record
// parser and the block switch: both paths must write the same bytes.
TEST(LzReferenceManifest, EveryStreamDecodesTheSameOnBothPaths) {
  std::vector<StreamCase> all = ReadManifest();
  DecoderHarness quick(false);
  DecoderHarness exact(true);
  for (const StreamCase &c : all) {
    SCOPED_TRACE(c.name);
    std::string path = kDir + c.name + ".packed";
    Bytes a = quick.DecodeFile(path, c.destUnpSize, c.solid, c.version);
    Bytes b = exact.DecodeFile(path, c.destUnpSize, c.solid, c.version);
    EXPECT_TRUE(a == b);
  }
}

TEST(LzReferenceManifest, ListsThirtyStreams) {
  std::vector<StreamCase> all = ReadManifest();
  EXPECT_EQ(all.size(), 30u) << "manifest.json not found or not understood in " << kDir;
}

}  // namespace
