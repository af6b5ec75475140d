// A small Windows program image for the packer's tests: the DOS and PE headers, one
// resource section with a version resource, and filler up to the size asked for. With
// the build mark it passes for one of our installer modules (zoxpak a -sfx takes it);
// without it, or without a version resource, it is a foreign program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace module_image {

struct Options {
  size_t size = 4096;                 // at least the headers and the resource
  bool versionResource = true;
  std::string mark = "zoxsfx64 1.0.0";  // empty: no build mark
  std::string productName = "Zoxpak";
  bool is64Bit = true;
  std::string tail;                   // bytes placed at the end of the image
};

inline void Put16(std::string &b, size_t at, uint32_t v) {
  b[at] = static_cast<char>(v);
  b[at + 1] = static_cast<char>(v >> 8);
}
inline void Put32(std::string &b, size_t at, uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}
inline void Pad4(std::string &b) {
  while (b.size() % 4 != 0)
    b.push_back(0);
}
inline std::string Wide(const std::string &ascii) {
  std::string w;
  for (char c : ascii) {
    w.push_back(c);
    w.push_back(0);
  }
  return w + std::string(2, '\0');
}

// One node of the version tree: length, value length, type, key, value, children.
inline std::string Node(const std::string &key, const std::string &value, uint16_t valueLength, uint16_t type,
                        const std::string &children = "") {
  std::string n(6, '\0');
  n += Wide(key);
  Pad4(n);
  n += value;
  Pad4(n);
  n += children;
  Put16(n, 0, static_cast<uint32_t>(n.size()));
  Put16(n, 2, valueLength);
  Put16(n, 4, type);
  return n;
}

inline std::string VersionBlock(const Options &o) {
  std::string fixed(52, '\0');
  Put32(fixed, 0, 0xFEEF04BDu);
  Put32(fixed, 4, 0x10000);
  Put32(fixed, 8, 0x10000);  // 1.0
  Put32(fixed, 12, 0);       // .0.0
  std::string strings;
  auto value = [&](const std::string &key, const std::string &text) {
    strings += Node(key, Wide(text), static_cast<uint16_t>(text.size() + 1), 1);
  };
  value("ProductName", o.productName);
  value("ProductVersion", "1.0.0");
  value("FileDescription", "Zoxpak installer module (64-bit)");
  if (!o.mark.empty())
    value("ZoxpakModule", o.mark);
  std::string table = Node("040904B0", "", 0, 1, strings);
  return Node("VS_VERSION_INFO", fixed, 52, 0, Node("StringFileInfo", "", 0, 1, table));
}

inline std::string Image(const Options &o = {}) {
  const uint32_t kPe = 0x80, kResourceRva = 0x1000, kResourceAt = 0x400;
  uint32_t optionalSize = o.is64Bit ? 240 : 224;
  std::string b(kResourceAt, '\0');
  b[0] = 'M';
  b[1] = 'Z';
  Put32(b, 0x3C, kPe);
  b.replace(kPe, 4, std::string("PE\0\0", 4));
  Put16(b, kPe + 4, o.is64Bit ? 0x8664 : 0x14C);
  Put16(b, kPe + 6, 1);
  Put16(b, kPe + 20, optionalSize);
  Put16(b, kPe + 22, 0x22);
  uint32_t optional = kPe + 24;
  Put16(b, optional, o.is64Bit ? 0x20B : 0x10B);
  Put16(b, optional + 68, 2);  // Windows GUI
  uint32_t directories = optional + (o.is64Bit ? 112 : 96);
  Put32(b, optional + (o.is64Bit ? 108 : 92), 16);

  std::string resource;
  if (o.versionResource) {
    std::string version = VersionBlock(o);
    resource.assign(0x58, '\0');
    auto directory = [&](uint32_t at, uint32_t id, uint32_t target) {
      Put16(resource, at + 14, 1);
      Put32(resource, at + 16, id);
      Put32(resource, at + 20, target);
    };
    directory(0x00, 16, 0x80000000u | 0x18);
    directory(0x18, 1, 0x80000000u | 0x30);
    directory(0x30, 0x409, 0x48);
    Put32(resource, 0x48, kResourceRva + 0x58);
    Put32(resource, 0x4C, static_cast<uint32_t>(version.size()));
    resource += version;
    Put32(b, directories + 16, kResourceRva);
    Put32(b, directories + 20, static_cast<uint32_t>(resource.size()));
  }
  uint32_t section = optional + optionalSize;
  b.replace(section, 5, ".rsrc");
  Put32(b, section + 8, static_cast<uint32_t>(resource.size()));
  Put32(b, section + 12, kResourceRva);
  Put32(b, section + 16, static_cast<uint32_t>(resource.size()));
  Put32(b, section + 20, kResourceAt);
  b += resource;
  if (b.size() + o.tail.size() < o.size)
    b.append(o.size - b.size() - o.tail.size(), 'M');
  return b + o.tail;
}

}  // namespace module_image
