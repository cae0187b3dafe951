// Launch files on Windows: arguments split from the wide command line, then
// relative names resolved against the working folder with Windows rules.

#include "lib/launch_files.hpp"

#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <filesystem>

#include "platform/process.hpp"
#include "platform/tests/temp_dir.hpp"
#include "platform/win32/wide_text.hpp"

namespace quillfern {
namespace {

namespace fs = std::filesystem;
using quillfern::testing::temp_dir;
using strings = std::vector<std::string>;

// The command line as Windows hands it over, split by the system's rules.
strings split(const std::string &line) {
  int count = 0;
  LPWSTR *wide = ::CommandLineToArgvW(platform::win32::widen(line).c_str(), &count);
  strings out;
  for (int i = 0; i < count; ++i)
    out.push_back(platform::win32::narrow(wide[i]));
  ::LocalFree(wide);
  return out;
}

TEST(launch_files_win32, names_from_a_windows_command_line) {
  temp_dir dir;
  dir.write("a b.txt", "a");
  dir.write("Gr\xC3\xBC\xC3\x9F" "e.txt", "g");
  fs::create_directory(fs::path(dir / "folder"));
  const fs::path old_cwd = fs::current_path();
  fs::current_path(dir.path());
  const std::string here = platform::win32::narrow(fs::current_path().wstring());

  // The last argument is folder\.."b": a backslash before a quote escapes it.
  strings args = split("\"C:\\Program Files\\Quillfern\\quillfern.exe\" \"a b.txt\" folder "
                       "missing.txt -x .\\Gr\xC3\xBC\xC3\x9F" "e.txt \"folder\\..\\a b.txt\" "
                       "folder\\..\\\"b\"");
  auto files = collect_launch_files(args);
  fs::current_path(old_cwd);

  ASSERT_EQ(files.size(), 3u) << ::testing::PrintToString(files);
  EXPECT_EQ(files[0], here + "\\a b.txt");
  EXPECT_EQ(files[1], here + "\\Gr\xC3\xBC\xC3\x9F" "e.txt");
  EXPECT_EQ(files[2], here + "\\a b.txt");
}

} // namespace
} // namespace quillfern
