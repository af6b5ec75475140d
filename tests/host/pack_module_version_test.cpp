// Reading a Windows program's version resource, as the packer does to accept only
// its own installer modules: the fields of a module image, both PE widths, and
// images cut short anywhere, which must be read without a step outside the bytes.
#include <gtest/gtest.h>

#include "module_image.h"
#include "pack/module_version.h"

namespace {

std::vector<uint8_t> ToVector(const std::string &s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(ModuleVersion, ReadsTheFieldsOfBothWidths) {
  for (bool is64 : {true, false}) {
    module_image::Options o;
    o.is64Bit = is64;
    o.mark = is64 ? "zoxsfx64 1.0.0" : "zoxsfx32 1.0.0";
    ModuleVersion v = ReadModuleVersion(ToVector(module_image::Image(o)));
    EXPECT_TRUE(v.pe);
    EXPECT_EQ(v.is64Bit, is64);
    EXPECT_TRUE(v.guiProgram);
    ASSERT_TRUE(v.hasVersion) << is64;
    EXPECT_EQ(v.productName, "Zoxpak");
    EXPECT_EQ(v.productVersion, "1.0.0");
    EXPECT_EQ(v.fileDescription, "Zoxpak installer module (64-bit)");
    EXPECT_EQ(v.mark, o.mark);
    EXPECT_EQ(v.fileVersion[0], 1);
    EXPECT_TRUE(v.IsZoxpakModule());
    EXPECT_EQ(DescribeModule(v), "Zoxpak 1.0.0, Zoxpak installer module (64-bit)");
  }
}

// Every length of a valid image: no read past the end (the sanitizers watch), and a
// module is recognised only when its version resource is all there.
TEST(ModuleVersion, ImagesCutShortAreReadSafely) {
  std::string image = module_image::Image();
  size_t resourceEnd = image.find_last_not_of('M') + 1;
  for (size_t size = 0; size <= resourceEnd; size++) {
    ModuleVersion v = ReadModuleVersion(ToVector(image.substr(0, size)));
    EXPECT_EQ(v.IsZoxpakModule(), size == resourceEnd) << size;
  }
}

}  // namespace
