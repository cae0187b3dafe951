/*
 * Checks through Win32 calls that the running executable holds exactly one icon, at the system's
 * size, and that its resource loads at each of the listed sizes.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "config/window_icon.hpp"

namespace {

std::wstring own_path() {
  std::wstring path(MAX_PATH, L'\0');
  DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  // The returned length leaves out the terminator; on failure it is 0, which gives the empty path
  // the test rejects.
  path.resize(n);
  return path;
}

} // namespace

// Default Apps names the program's icon as "<exe>",0: the first icon of
// the program file.
TEST(window_icon_win32, the_first_icon_of_the_program_file_is_ours) {
  std::wstring exe = own_path();
  ASSERT_FALSE(exe.empty());
  // Index -1 with null outputs extracts nothing and returns the number of icons in the file.
  UINT count = ExtractIconExW(exe.c_str(), -1, nullptr, nullptr, 0);
  EXPECT_EQ(count, 1u);
  HICON large = nullptr, small = nullptr;
  ASSERT_GE(ExtractIconExW(exe.c_str(), 0, &large, &small, 1), 1u);
  ASSERT_NE(large, nullptr);
  ASSERT_NE(small, nullptr);
  // GetIconInfo creates copies of both bitmaps, which the caller must delete separately from the
  // icon.
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(large, &info));
  BITMAP bitmap{};
  ASSERT_TRUE(GetObjectW(info.hbmColor, sizeof bitmap, &bitmap));
  EXPECT_EQ(bitmap.bmWidth, GetSystemMetrics(SM_CXICON));
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  DestroyIcon(large);
  DestroyIcon(small);
}

TEST(window_icon_win32, resource_32512_loads_at_every_icon_size) {
  for (int size : {16, 24, 32, 48, 64, 256}) {
    HANDLE icon = LoadImageW(GetModuleHandleW(nullptr),
                             MAKEINTRESOURCEW(quillfern::config::window_icon_resource),
                             IMAGE_ICON, size, size, LR_DEFAULTCOLOR);
    EXPECT_NE(icon, nullptr) << size;
    if (icon)
      DestroyIcon(static_cast<HICON>(icon));
  }
}
