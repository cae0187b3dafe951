// Failure texts of the document commands with the system's own error codes.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "docs/document_files.hpp"
#include "platform/tests/temp_dir.hpp"

namespace quillfern::docs {
namespace {

using quillfern::testing::temp_dir;

struct failure_case {
  const char *name;
  std::string path;
  std::string starts, ends;
};

TEST(document_files_win32, failures_carry_the_system_code) {
  temp_dir dir;
  std::filesystem::create_directory(dir / "folder");
  const failure_case cases[] = {
      {"missing", dir / "missing.txt", "Could not open the file. ", " (os error 2)"},
      {"missing folder", dir / "nope\\a.txt", "Could not open the file. ", " (os error 3)"},
      {"a folder", dir / "folder", "Could not ", " (os error 5)"},
      {"a NUL in the name", (dir / "x") + std::string(1, '\0'), "Could not open the file. ",
       " (os error 123)"},
  };
  for (const auto &c : cases) {
    auto r = read_text_file(c.path);
    ASSERT_FALSE(r) << c.name;
    EXPECT_TRUE(r.error().starts_with(c.starts)) << c.name << ": " << r.error();
    EXPECT_TRUE(r.error().ends_with(c.ends)) << c.name << ": " << r.error();
  }
}

TEST(document_files_win32, reads_and_examines_a_file_by_its_wide_name) {
  temp_dir dir;
  const std::string path = dir.write("Grüße.txt", "caf\xC3\xA9\r\n");
  auto text = read_text_file(path);
  ASSERT_TRUE(text) << text.error();
  EXPECT_EQ(text.value(), "caf\xC3\xA9\r\n");
  auto record = stat_file(path);
  ASSERT_TRUE(record) << record.error();
  EXPECT_EQ(record.value()["name"], "Grüße.txt");
  EXPECT_EQ(record.value()["ext"], "txt");
  EXPECT_EQ(record.value()["size"], 7);
  EXPECT_EQ(record.value()["isText"], true);
  EXPECT_GT(document_stamp(path).value_or(0), 0u);
}

} // namespace
} // namespace quillfern::docs
