// Proves the Windows test harness: the test program is a real Windows program running
// under Wine, with the process heap that Alloc and Free stand on, and the module it
// tests was built beside it.
#include <gtest/gtest.h>
#include "platform/system_types.h"

#include "platform/memory.h"

namespace {

TEST(Win32Harness, RunsAsWindowsProgram) {
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  ASSERT_GT(length, 0u);
  ASSERT_LT(length, static_cast<DWORD>(MAX_PATH));
  EXPECT_EQ(path[1], L':') << "a Windows path starts with a drive letter";
  EXPECT_NE(GetProcessHeap(), nullptr);
}

TEST(Win32Harness, ModuleWasBuilt) {
  DWORD attributes = GetFileAttributesA(ZOX_MODULE_BINARY);
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << ZOX_MODULE_BINARY;
  EXPECT_EQ(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST(Win32Harness, AllocFreeRoundTrip) {
  const size_t sizes[] = {0, 1, 4096, 1 << 20};
  for (size_t size : sizes) {
    byte *block = static_cast<byte *>(Alloc(size));
    ASSERT_NE(block, nullptr) << size;
    for (size_t i = 0; i < size; i++) block[i] = static_cast<byte>(i);
    for (size_t i = 0; i < size; i++) ASSERT_EQ(block[i], static_cast<byte>(i));
    Free(block);
  }
  Free(nullptr);
}

}  // namespace
