#include "platform/file_system.hpp"
#include "platform/path_text.hpp"
#include "platform/process.hpp"
#include "platform/utf8_text.hpp"

#include <gtest/gtest.h>

namespace quillfern::platform {
namespace {

struct name_case {
  std::string_view path, name, ext;
};

TEST(path_text, name_and_extension) {
  const name_case cases[] = {
      // [path, name, ext]
      {"/home/a/photo.JPG", "photo.JPG", "JPG"},
      {"C:\\Users\\a\\photo.JPG", "photo.JPG", "JPG"},
      {"C:/mixed\\dir/a.tar.gz", "a.tar.gz", "gz"},
      {"/x/.gitignore", ".gitignore", ""},
      {"/x/README", "README", ""},
      {"/x/notes.", "notes.", ""},
      {"/x/..", "/x/..", ""},
      {"/x/y.d/", "y.d", "d"},
      {"/", "/", ""},
      {"", "", ""},
      {"a..b", "a..b", "b"},
      {"\\\\server\\share\\doc.PDF", "doc.PDF", "PDF"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(path_name(c.path), c.name) << c.path;
    EXPECT_EQ(path_extension(c.path), c.ext) << c.path;
  }
}

struct full_case {
  std::string_view path;
  bool windows, posix;
};

TEST(path_text, full_paths) {
  const full_case cases[] = {
      // [path, full on Windows, full on POSIX]
      {"C:\\x", true, false},   {"c:/x", true, false},
      {"C:\\", true, false},    {"C:x", false, false},
      {"C:", false, false},     {"\\\\server\\share", true, false},
      {"//?/C:/x", true, true}, {"\\x", false, false},
      {"/x", false, true},      {"x", false, false},
      {"", false, false},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(is_full_path_windows(c.path), c.windows) << c.path;
    EXPECT_EQ(is_full_path_posix(c.path), c.posix) << c.path;
  }
}

struct parent_case {
  std::string_view path;
  bool windows;
  std::optional<std::string> parent;
};

TEST(path_text, parent_folder) {
  const parent_case cases[] = {
      // [path, Windows rules, parent]
      {"C:\\a\\b.txt", true, "C:\\a"},
      {"C:\\a", true, "C:\\"},
      {"C:\\a\\", true, "C:\\"},
      {"Z:\\", true, std::nullopt},
      {"\\\\srv\\share\\x", true, "\\\\srv\\share\\"},
      {"\\\\srv\\share", true, std::nullopt},
      {"/a/b.txt", false, "/a"},
      {"/a//b/", false, "/a"},
      {"/a", false, "/"},
      {"/", false, std::nullopt},
      {"b.txt", false, std::nullopt},
      {"/a\\b", false, "/"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(parent_folder(c.path, c.windows), c.parent) << c.path;
}

struct absolute_case {
  std::string_view path, cwd;
  bool windows;
  std::string_view want;
};

TEST(path_text, absolute_against_working_folder) {
  const absolute_case cases[] = {
      // [path, working folder, Windows rules, result]
      {"a.txt", "/home/u", false, "/home/u/a.txt"},
      {"./-dash", "/home/u/", false, "/home/u/./-dash"},
      {"../x/a.txt", "/home/u", false, "/home/u/../x/a.txt"},
      {"/etc/a", "/home/u", false, "/etc/a"},
      {"a.txt", "C:\\Work", true, "C:\\Work\\a.txt"},
      {".\\-a.txt", "C:\\", true, "C:\\.\\-a.txt"},
      {"D:\\a.txt", "C:\\Work", true, "D:\\a.txt"},
      {"\\a.txt", "C:\\Work", true, "C:\\a.txt"},
      {"\\a.txt", "\\\\srv\\share\\dir", true, "\\\\srv\\share\\a.txt"},
      {"c:a.txt", "C:\\Work", true, "C:\\Work\\a.txt"},
      {"D:a.txt", "C:\\Work", true, "D:\\a.txt"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(absolute_against(c.path, c.cwd, c.windows), c.want) << c.path;
}

struct utf8_case {
  std::string_view in, lossy;
};

TEST(utf8_text, lossy_decoding_replaces_maximal_subparts) {
  const utf8_case cases[] = {
      // [bytes, decoded]
      {"plain", "plain"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"a\xFF"
       "b",
       "a\uFFFD"
       "b"},
      {"\xC0\xAF", "\uFFFD\uFFFD"},           // overlong
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"}, // surrogate
      {"\xE2\x82", "\uFFFD"},                 // cut short: one subpart
      {"\xE2\x82"
       "x",
       "\uFFFD"
       "x"},
      {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
      {"\xF0\x9F\x98", "\uFFFD"},
      {std::string_view("\0", 1), std::string_view("\0", 1)},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(utf8_lossy(c.in), c.lossy) << c.in;
    EXPECT_EQ(is_valid_utf8(c.in), c.in == c.lossy) << c.in;
  }
}

TEST(stamps, before_1970_is_zero_and_fractions_drop) {
  EXPECT_EQ(stamp_from_unix(0, 0), 0u);
  EXPECT_EQ(stamp_from_unix(-1, 999999999), 0u);
  EXPECT_EQ(stamp_from_unix(1700000000, 123999999), 1700000000123u);
  EXPECT_EQ(stamp_from_filetime(0), 0u);
  EXPECT_EQ(stamp_from_filetime(116444735999999999ULL), 0u);
  EXPECT_EQ(stamp_from_filetime(116444736000000000ULL), 0u);
  EXPECT_EQ(stamp_from_filetime(116444736000019999ULL), 1u);
  EXPECT_EQ(stamp_from_filetime(116444736000000000ULL + 17000000001239999ULL),
            1700000000123u);
}

struct command_line_case {
  std::vector<std::string> args;
  std::string_view want;
};

TEST(windows_command_line, quotes_what_the_run_time_splits) {
  const command_line_case cases[] = {
      // [arguments after "cmd.exe", command line]
      {{"/C", "start", "", "cmd.exe", "/K"},
       "cmd.exe /C start \"\" cmd.exe /K"},
      {{"-d", "."}, "cmd.exe -d ."},
      {{"a b"}, "cmd.exe \"a b\""},
      {{"say \"hi\""}, "cmd.exe \"say \\\"hi\\\"\""},
      {{"C:\\dir with space\\"}, "cmd.exe \"C:\\dir with space\\\\\""},
      {{"C:\\plain\\"}, "cmd.exe C:\\plain\\"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(windows_command_line("cmd.exe", c.args), c.want);
}

} // namespace
} // namespace quillfern::platform

namespace quillfern::platform {
namespace {

struct normal_case {
  std::string_view path;
  bool windows;
  std::string_view want;
};

TEST(path_text, lexically_normal) {
  const normal_case cases[] = {
      // [path, Windows rules, result]
      {"/home/u/./features.md", false, "/home/u/features.md"},
      {"/home/u/markdown/../markdown/features.md", false, "/home/u/markdown/features.md"},
      {"/home//u///a.md", false, "/home/u/a.md"},
      {"/home/u/docs/", false, "/home/u/docs"},
      {"/../a", false, "/a"},
      {"//a/b", false, "/a/b"},
      {"a/../../b", false, "../b"},
      {"./", false, "."},
      {"/", false, "/"},
      {"/a\\b/./c", false, "/a\\b/c"}, // a backslash is a name character here
      {"C:\\Work\\.\\a.txt", true, "C:\\Work\\a.txt"},
      {"C:/Work//x/../a.txt", true, "C:\\Work\\a.txt"},
      {"C:\\..\\a.txt", true, "C:\\a.txt"},
      {"c:\\", true, "c:\\"},
      {"C:a\\..\\..\\b", true, "C:..\\b"},
      {"\\\\srv\\share\\dir\\..\\..\\a.txt", true, "\\\\srv\\share\\a.txt"},
      {"//srv/share/./a.txt", true, "\\\\srv\\share\\a.txt"},
      {"\\\\srv\\share\\", true, "\\\\srv\\share"},
      {"\\\\?\\C:\\a\\..\\b", true, "\\\\?\\C:\\a\\..\\b"},
      {"\\Work\\.\\a", true, "\\Work\\a"},
      {"a\\\\b", true, "a\\b"},
      {"x\\..\\C:\\y", true, ".\\C:\\y"},
      {".\\a:b", true, ".\\a:b"},
      {"x/../C:", true, ".\\C:"},
      {"x/../C:/y", false, "C:/y"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(lexically_normal(c.path, c.windows), c.want) << c.path;
}

} // namespace
} // namespace quillfern::platform
