#include "platform/file_system.hpp"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/tests/temp_dir.hpp"

namespace quillfern::platform {
namespace {

namespace fs = std::filesystem;
using quillfern::testing::temp_dir;

TEST(file_system, error_text_is_system_description_and_code) {
  EXPECT_EQ(os_error_text(2), "No such file or directory (os error 2)");
  EXPECT_EQ(os_error_text(13), "Permission denied (os error 13)");
}

TEST(file_system, metadata_kinds_and_failures) {
  temp_dir dir;
  std::string file = dir.write("a.txt", "hello");
  fs::create_symlink(file, dir / "link");
  fs::create_symlink(dir / "gone", dir / "dangling");

  struct meta_case {
    std::string path;
    std::optional<file_kind> kind; // nullopt: fails
    std::string error;
  } cases[] = {
      {file, file_kind::file, ""},
      {dir / "link", file_kind::file, ""},
      {dir.path(), file_kind::folder, ""},
      {"/dev/null", file_kind::other, ""},
      {dir / "dangling", std::nullopt,
       "No such file or directory (os error 2)"},
      {dir / "missing", std::nullopt, "No such file or directory (os error 2)"},
      {std::string(file + '\0' + "x"), std::nullopt,
       "Invalid argument (os error 22)"},
      {file + "/x", std::nullopt, "Not a directory (os error 20)"},
  };
  for (const auto &c : cases) {
    auto m = metadata(c.path);
    ASSERT_EQ(m.ok(), c.kind.has_value()) << c.path;
    if (m)
      EXPECT_EQ(m.value().kind, *c.kind) << c.path;
    else
      EXPECT_EQ(m.error(), c.error) << c.path;
  }
  EXPECT_EQ(metadata(file).value().size, 5u);
}

TEST(file_system, modified_stamp_follows_the_file_time) {
  temp_dir dir;
  std::string file = dir.write("a.txt", "x");
  struct stamp_case {
    timespec when;
    std::uint64_t want;
  } cases[] = {
      {{1700000000, 123456789}, 1700000000123u},
      {{0, 999999}, 0u},
      {{-86400, 0}, 0u},
  };
  for (const auto &c : cases) {
    timespec times[2] = {c.when, c.when};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    EXPECT_EQ(metadata(file).value().modified, c.want) << c.when.tv_sec;
  }
}

TEST(file_system, read_at_most_stops_at_the_limit) {
  temp_dir dir;
  std::string file = dir.write("a.txt", "0123456789");
  EXPECT_EQ(read_at_most(file, 4).value(), "0123");
  EXPECT_EQ(read_at_most(file, 100).value(), "0123456789");
  // A device without end gives exactly the limit.
  EXPECT_EQ(read_at_most("/dev/zero", 70000).value().size(), 70000u);
  EXPECT_EQ(read_at_most(dir.path(), 10).error(),
            "Is a directory (os error 21)");
  EXPECT_EQ(read_at_most(dir / "missing", 10).error(),
            "No such file or directory (os error 2)");
  // A pipe without a writer reads as empty instead of hanging.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  EXPECT_EQ(read_at_most(dir / "pipe", 10).value(), "");
}

TEST(file_system, write_file_reports_failed_writes) {
  temp_dir dir;
  std::string file = dir / "out.bin";
  ASSERT_TRUE(write_file(file, std::string_view("a\0b", 3)));
  EXPECT_EQ(quillfern::testing::read_all(file), std::string("a\0b", 3));
  ASSERT_TRUE(write_file(file, "new"));
  EXPECT_EQ(quillfern::testing::read_all(file), "new");
  EXPECT_EQ(write_file("/dev/full", "bytes").error(),
            "No space left on device (os error 28)");
  EXPECT_EQ(write_file(dir.path(), "x").error(),
            "Is a directory (os error 21)");
}

TEST(file_system, make_folders_creates_private_parents) {
  temp_dir dir;
  std::string deep = dir / "a/b/c";
  ASSERT_TRUE(make_folders(deep));
  ASSERT_TRUE(make_folders(deep)); // already there
  EXPECT_TRUE(fs::is_directory(deep));
  EXPECT_EQ(fs::status(dir / "a").permissions() & fs::perms::all,
            fs::perms::owner_all);
  std::string file = dir.write("f", "x");
  EXPECT_EQ(make_folders(file + "/sub").error(),
            "Not a directory (os error 20)");
  EXPECT_FALSE(make_folders(file).ok());
}

TEST(file_system, remove_tree_never_follows_links) {
  temp_dir dir;
  std::string outside = dir.write("outside/keep.txt", "keep");
  dir.write("tree/sub/a.txt", "a");
  fs::create_directory_symlink(dir / "outside", dir / "tree/sub/link");
  fs::create_directory_symlink(dir / "outside", dir / "rootlink");

  remove_tree(dir / "rootlink");
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "rootlink")));
  remove_tree(dir / "tree");
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "tree")));
  EXPECT_EQ(quillfern::testing::read_all(outside), "keep");
  remove_tree(dir / "missing"); // ignored
}

TEST(file_system, folder_entries_skip_links_to_folders) {
  temp_dir dir;
  dir.write("root/a", "");
  dir.write("root/b/c", "");
  fs::create_directory_symlink(dir / "root", dir / "link");
  auto names = folder_entries(dir / "root");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(folder_entries(dir / "link").empty());
}

TEST(file_system, execute_bit_and_temp_folder) {
  temp_dir dir;
  std::string plain = dir.write("plain.sh", "");
  std::string runnable = dir.write("run.sh", "");
  fs::permissions(runnable, fs::perms::owner_exec, fs::perm_options::add);
  EXPECT_FALSE(has_execute_bit(plain));
  EXPECT_TRUE(has_execute_bit(runnable));
  EXPECT_FALSE(has_execute_bit(dir.path()));
  EXPECT_EQ(temp_folder(), dir.path());
  ::setenv("TMPDIR", "", 1);
  EXPECT_EQ(temp_folder(), "/tmp");
}

TEST(file_system, lower_case_is_unicode) {
  EXPECT_EQ(lower_case("JPG"), "jpg");
  EXPECT_EQ(lower_case("\xC3\x89T\xC3\x89"), "\xC3\xA9t\xC3\xA9"); // ÉTÉ
  EXPECT_EQ(lower_case("\xCE\xA3"), "\xCF\x83");                   // Σ
}

} // namespace
} // namespace quillfern::platform
