#include "pack/module_version.h"

#include <cstring>

const char kModuleMarkKey[] = "ZoxpakModule";

namespace {

constexpr uint32_t kResourceTypeVersion = 16;
constexpr uint32_t kSubsystemGui = 2;

// Bounds-checked little-endian reads over a byte range: a read outside gives 0 and
// clears ok, so a parse can run on and check ok once.
class ByteReader {
 public:
  explicit ByteReader(const std::vector<uint8_t> &b) : data(b.data()), size(b.size()) {}
  ByteReader(const uint8_t *d, size_t s) : data(d), size(s) {}
  uint16_t U16(uint64_t at) { return static_cast<uint16_t>(Get(at, 2)); }
  uint32_t U32(uint64_t at) { return static_cast<uint32_t>(Get(at, 4)); }
  bool Has(uint64_t at, uint64_t count) const { return at <= size && count <= size - at; }
  const uint8_t *data;
  size_t size;
  bool ok = true;

 private:
  uint64_t Get(uint64_t at, int count) {
    if (!Has(at, static_cast<uint64_t>(count))) {
      ok = false;
      return 0;
    }
    uint64_t v = 0;
    for (int i = count - 1; i >= 0; i--)
      v = (v << 8) | data[at + static_cast<uint64_t>(i)];
    return v;
  }
};

struct Section {
  uint32_t virtualAddress, virtualSize, rawOffset, rawSize;
};

// File offset of a relative virtual address, through the section that holds it.
bool RvaToOffset(const std::vector<Section> &sections, uint32_t rva, uint64_t *offset) {
  for (const Section &s : sections) {
    uint32_t extent = s.virtualSize > s.rawSize ? s.virtualSize : s.rawSize;
    if (rva >= s.virtualAddress && rva - s.virtualAddress < extent && rva - s.virtualAddress < s.rawSize) {
      *offset = uint64_t{s.rawOffset} + (rva - s.virtualAddress);
      return true;
    }
  }
  return false;
}

void AppendUtf8(std::string &out, uint32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// A NUL-terminated UTF-16 string at at, ending at limit at the latest; returns the
// offset after its NUL (or limit). Control characters become '?': the text is shown.
uint64_t ReadWide(ByteReader &b, uint64_t at, uint64_t limit, std::string *text) {
  text->clear();
  while (at + 2 <= limit) {
    uint32_t c = b.U16(at);
    at += 2;
    if (c == 0 || !b.ok)
      break;
    if (c >= 0xD800 && c < 0xDC00 && at + 2 <= limit) {
      uint32_t low = b.U16(at);
      if (low >= 0xDC00 && low < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        at += 2;
      }
    }
    if (c >= 0xD800 && c < 0xE000)
      c = 0xFFFD;
    AppendUtf8(*text, c < 0x20 || c == 0x7F ? '?' : c);
  }
  return at;
}

uint64_t Align4(uint64_t at, uint64_t base) { return base + ((at - base + 3) & ~uint64_t{3}); }

// The version resource's tree: every node is length, value length, type, a key, the
// value, then children, each part aligned to 4 bytes from the resource's start.
class VersionTree {
 public:
  VersionTree(ByteReader block, ModuleVersion *version) : b(block), v(version) {}

  bool Read() {
    std::string key;
    uint16_t length = b.U16(0), valueLength = b.U16(2);
    if (!b.ok || length > b.size || length < 6)
      return false;
    uint64_t at = Align4(ReadWide(b, 6, length, &key), 0);
    if (key != "VS_VERSION_INFO")
      return false;
    if (valueLength >= 52 && b.U32(at) == 0xFEEF04BDu) {
      uint32_t ms = b.U32(at + 8), ls = b.U32(at + 12);
      v->fileVersion[0] = static_cast<uint16_t>(ms >> 16);
      v->fileVersion[1] = static_cast<uint16_t>(ms);
      v->fileVersion[2] = static_cast<uint16_t>(ls >> 16);
      v->fileVersion[3] = static_cast<uint16_t>(ls);
    }
    Children(Align4(at + valueLength, 0), length, 0);
    return b.ok;
  }

 private:
  // Nodes from at to end; depth 0: StringFileInfo and VarFileInfo, 1: string
  // tables, 2: the strings.
  void Children(uint64_t at, uint64_t end, int depth) {
    while (at + 6 <= end && b.ok) {
      uint16_t length = b.U16(at), type = b.U16(at + 4);
      if (length < 6 || at + length > end)
        return;
      std::string key;
      uint64_t valueAt = Align4(ReadWide(b, at + 6, at + length, &key), 0);
      if (depth == 0 && key == "StringFileInfo") {
        Children(valueAt, at + length, 1);
      } else if (depth == 1 && !tableRead) {
        Children(valueAt, at + length, 2);
        tableRead = true;
      } else if (depth == 2 && type == 1) {
        // The value length counts characters in most compilers' output, bytes in
        // some: the text is read up to its NUL within the node either way.
        std::string text;
        ReadWide(b, valueAt, at + length, &text);
        Store(key, text);
      }
      at = Align4(at + length, 0);
    }
  }

  void Store(const std::string &key, const std::string &text) {
    if (key == "ProductName")
      v->productName = text;
    else if (key == "ProductVersion")
      v->productVersion = text;
    else if (key == "FileDescription")
      v->fileDescription = text;
    else if (key == kModuleMarkKey)
      v->mark = text;
  }

  ByteReader b;
  ModuleVersion *v;
  bool tableRead = false;
};

// The first entry of a resource directory level with the given id (any id when id
// is 0); returns its offset field, or 0.
uint32_t FindEntry(ByteReader &res, uint64_t directory, uint32_t id) {
  uint32_t named = res.U16(directory + 12), ids = res.U16(directory + 14);
  for (uint32_t i = 0; i < named + ids && res.ok; i++) {
    uint64_t entry = directory + 16 + 8 * uint64_t{i};
    uint32_t name = res.U32(entry);
    if (id == 0 || name == id)
      return res.U32(entry + 4);
  }
  return 0;
}

// Reads the version resource from the bytes of the resource directory.
void ReadVersionResource(ByteReader res, const std::vector<Section> &sections,
                         const std::vector<uint8_t> &image, ModuleVersion *v) {
  uint32_t type = FindEntry(res, 0, kResourceTypeVersion);
  if ((type & 0x80000000u) == 0)
    return;
  uint32_t name = FindEntry(res, type & 0x7FFFFFFFu, 0);
  if ((name & 0x80000000u) == 0)
    return;
  uint32_t language = FindEntry(res, name & 0x7FFFFFFFu, 0);
  if ((language & 0x80000000u) != 0 || !res.ok)
    return;
  uint32_t dataRva = res.U32(language), dataSize = res.U32(language + 4);
  uint64_t offset = 0;
  if (!res.ok || !RvaToOffset(sections, dataRva, &offset) || !ByteReader(image).Has(offset, dataSize))
    return;
  VersionTree tree(ByteReader(image.data() + offset, dataSize), v);
  v->hasVersion = tree.Read();
}

}  // namespace

ModuleVersion ReadModuleVersion(const std::vector<uint8_t> &image) {
  ModuleVersion v;
  ByteReader b(image);
  if (image.size() < 64 || image[0] != 'M' || image[1] != 'Z')
    return v;
  uint64_t pe = b.U32(0x3C);
  if (!b.Has(pe, 24) || std::memcmp(&image[pe], "PE\0\0", 4) != 0)
    return v;
  uint32_t sectionCount = b.U16(pe + 6);
  uint32_t optionalSize = b.U16(pe + 20);
  uint64_t optional = pe + 24;
  uint16_t magic = b.U16(optional);
  if (!b.ok || (magic != 0x10B && magic != 0x20B))
    return v;
  v.pe = true;
  v.is64Bit = magic == 0x20B;
  v.guiProgram = b.U16(optional + 68) == kSubsystemGui;
  uint64_t directories = optional + (v.is64Bit ? 112 : 96);
  uint32_t directoryCount = b.U32(optional + (v.is64Bit ? 108 : 92));
  if (!b.ok || directoryCount < 3 || directories + 24 > optional + optionalSize)
    return v;
  uint32_t resourceRva = b.U32(directories + 16), resourceSize = b.U32(directories + 20);

  std::vector<Section> sections;
  uint64_t table = optional + optionalSize;
  for (uint32_t i = 0; i < sectionCount && b.ok; i++) {
    uint64_t s = table + 40 * uint64_t{i};
    sections.push_back({b.U32(s + 12), b.U32(s + 8), b.U32(s + 20), b.U32(s + 16)});
  }
  uint64_t resourceOffset = 0;
  if (!b.ok || resourceRva == 0 || !RvaToOffset(sections, resourceRva, &resourceOffset) ||
      resourceOffset >= image.size())
    return v;
  // The directory may say more than the file holds: read what is there.
  uint64_t available = image.size() - resourceOffset;
  ByteReader res(image.data() + resourceOffset, resourceSize < available ? resourceSize : available);
  ReadVersionResource(res, sections, image, &v);
  return v;
}

std::string DescribeModule(const ModuleVersion &v) {
  if (!v.pe)
    return "not a Windows program";
  if (!v.hasVersion)
    return "a Windows program without a version resource";
  if (!v.IsZoxpakModule())
    return "a Windows program of another product (" + (v.productName.empty() ? "no name" : v.productName) + ")";
  std::string text = v.productName + " " + v.productVersion;
  if (!v.fileDescription.empty())
    text += ", " + v.fileDescription;
  return text;
}
