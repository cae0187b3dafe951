// Windows' own texts and folders, as Windows (or Wine) gives them.

#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <filesystem>

#include "platform/file_system.hpp"
#include "platform/known_folders.hpp"
#include "platform/process.hpp"
#include "platform/system.hpp"
#include "platform/tests/temp_dir.hpp"
#include "platform/win32/wide_text.hpp"

namespace quillfern::platform {
namespace {

using quillfern::testing::temp_dir;

bool under_wine() {
  return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

TEST(system_win32, error_texts_carry_the_windows_code) {
  EXPECT_TRUE(os_error_text(ERROR_ACCESS_DENIED).ends_with(" (os error 5)"));
  EXPECT_TRUE(os_error_text(ERROR_FILE_NOT_FOUND).ends_with(" (os error 2)"));
  EXPECT_EQ(os_error_text(5).find("Access"), 0u) << os_error_text(5);

  temp_dir dir;
  ASSERT_TRUE(write_new_file(dir / "a", "x"));
  auto again = write_new_file(dir / "a", "y");
  ASSERT_FALSE(again);
  EXPECT_TRUE(again.error().ends_with(" (os error 80)")) << again.error();
  auto missing = read_at_most(dir / "missing.txt", 10);
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().ends_with(" (os error 2)")) << missing.error();
  auto folder = read_at_most(dir.path(), 10);
  ASSERT_FALSE(folder);
  EXPECT_TRUE(folder.error().ends_with(" (os error 5)")) << folder.error();
}

TEST(system_win32, application_data_lives_in_the_roaming_folder) {
  auto data = app_data_folder();
  ASSERT_TRUE(data);
  std::wstring text = data->wstring();
  EXPECT_NE(text.find(L"\\AppData\\Roaming\\com.corvalent.quillfern"), std::wstring::npos)
      << data->string();
  EXPECT_TRUE(data->is_absolute());
}

TEST(system_win32, os_name) { EXPECT_EQ(os_name(), "windows"); }

TEST(system_win32, a_saved_part_carries_the_downloaded_mark) {
  temp_dir dir;
  const std::string part = dir.write("part.pdf", "%PDF-1.4");
  auto marked = mark_downloaded(part);
  if (!marked)
    GTEST_SKIP() << "no alternate data streams here: " << marked.error();
  EXPECT_EQ(testing::read_all(part + ":Zone.Identifier"), "[ZoneTransfer]\r\nZoneId=3\r\n");
  EXPECT_EQ(testing::read_all(part), "%PDF-1.4");
  // Wine keeps no alternate data streams: the mark becomes a file of its own
  // beside the part. On NTFS it is a stream of the part itself.
  if (!under_wine())
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"part.pdf"});
}

TEST(system_win32, command_lines_split_back_into_the_same_arguments) {
  const std::vector<std::string> args = {
      "plain",        "two words",  "",           "quote\"inside", "ends in \\",
      "C:\\dir\\",   "a\\\\\"b",    "tab\there",   "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC.txt",
      "--flag=\"x y\""};
  const std::string program = "C:\\Program Files\\Quillfern\\quillfern.exe";
  std::wstring line = win32::widen(windows_command_line(program, args));
  int count = 0;
  LPWSTR *split = ::CommandLineToArgvW(line.c_str(), &count);
  ASSERT_NE(split, nullptr);
  std::vector<std::string> back;
  for (int i = 0; i < count; ++i)
    back.push_back(win32::narrow(split[i]));
  ::LocalFree(split);
  ASSERT_EQ(back.size(), args.size() + 1) << win32::narrow(line);
  EXPECT_EQ(back[0], program);
  for (std::size_t i = 0; i < args.size(); ++i)
    EXPECT_EQ(back[i + 1], args[i]) << win32::narrow(line);
}

TEST(system_win32, program_arguments_come_from_the_wide_command_line) {
  char name[] = "ignored";
  char *argv[] = {name, nullptr};
  auto args = program_arguments(1, argv);
  ASSERT_FALSE(args.empty());
  EXPECT_TRUE(args[0].ends_with("qf_platform_tests.exe")) << args[0];
}

} // namespace
} // namespace quillfern::platform
