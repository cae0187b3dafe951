#include "docs/document_commands.hpp"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "docs/document_files.hpp"
#include "docs/tests/command_call.hpp"
#include "platform/tests/temp_dir.hpp"

namespace quillfern::docs {
namespace {

namespace fs = std::filesystem;
using quillfern::testing::call;
using quillfern::testing::temp_dir;
using shell::json;
using shell::run_kind;

const std::string enoent = "No such file or directory (os error 2)";

std::string with_nul_at(std::size_t pos, std::size_t size) {
  std::string s(size, 'a');
  s[pos] = '\0';
  return s;
}

class document_commands : public ::testing::Test {
protected:
  document_commands() { register_document_commands(m_table); }
  shell::reply run(const std::string &name, const std::string &path) {
    return call(m_table, name, json{{"path", path}});
  }
  shell::command_table m_table;
  temp_dir m_dir;
};

TEST_F(document_commands, run_kinds) {
  EXPECT_EQ(m_table.find("stat_document")->kind, run_kind::blocking);
  EXPECT_EQ(m_table.find("read_text")->kind, run_kind::blocking);
  EXPECT_EQ(m_table.find("save_part")->kind, run_kind::blocking);
  EXPECT_EQ(m_table.find("document_modified")->kind, run_kind::inline_call);
}

TEST_F(document_commands, stat_document_record) {
  std::string photo = m_dir.write("photo.JPG", "abc");
  timespec t[2] = {{1700000000, 123456789}, {1700000000, 123456789}};
  ::utimensat(AT_FDCWD, photo.c_str(), t, 0);
  auto r = run("stat_document", photo);
  ASSERT_TRUE(r) << r.error();
  // Key order is part of the answer.
  EXPECT_EQ(r.value().dump(), json({{"path", photo},
                                    {"name", "photo.JPG"},
                                    {"ext", "jpg"},
                                    {"size", 3},
                                    {"modified", 1700000000123u},
                                    {"isText", true}})
                                  .dump());
}

struct stat_case {
  std::string name;
  std::string content;
  std::string ext;
  bool is_text;
};

TEST_F(document_commands, stat_document_name_extension_and_text_rules) {
  const stat_case cases[] = {
      // [file name, content, ext, isText]
      {"empty.txt", "", "txt", true},
      {"nul-at-8191.bin", with_nul_at(8191, 9000), "bin", false},
      {"nul-at-8192.log", with_nul_at(8192, 9000), "log", true},
      {"nul-first.dat", std::string("\0", 1), "dat", false},
      {".gitignore", "x", "", true},
      {"README", "x", "", true},
      {"notes.", "x", "", true},
      {"a.tar.GZ", "x", "gz", true},
      {"\xC3\x89T\xC3\x89.\xC3\x89T\xC3\x89", "x", "\xC3\xA9t\xC3\xA9", true},
  };
  for (const auto &c : cases) {
    std::string path = m_dir.write(c.name, c.content);
    auto r = run("stat_document", path);
    ASSERT_TRUE(r) << c.name << ": " << r.error();
    EXPECT_EQ(r.value()["name"], c.name);
    EXPECT_EQ(r.value()["ext"], c.ext) << c.name;
    EXPECT_EQ(r.value()["size"], c.content.size()) << c.name;
    EXPECT_EQ(r.value()["isText"], c.is_text) << c.name;
  }
}

TEST_F(document_commands, stat_document_failures) {
  std::string file = m_dir.write("a.txt", "x");
  fs::create_symlink(m_dir / "gone", m_dir / "dangling");
  ASSERT_EQ(::mkfifo((m_dir / "pipe").c_str(), 0600), 0);
  struct fail_case {
    std::string path, error;
  } cases[] = {
      {m_dir / "missing.txt", "Could not open the file. " + enoent},
      {m_dir / "dangling", "Could not open the file. " + enoent},
      {m_dir.path(), "That is a folder, not a file."},
      {file + std::string(1, '\0') + ".exe",
       "Could not open the file. Invalid argument (os error 22)"},
  };
  for (const auto &c : cases) {
    auto r = run("stat_document", c.path);
    ASSERT_FALSE(r) << c.path;
    EXPECT_EQ(r.error(), c.error);
  }
  // A pipe is examined without waiting for a writer.
  auto pipe = run("stat_document", m_dir / "pipe");
  ASSERT_TRUE(pipe) << pipe.error();
  EXPECT_EQ(pipe.value()["isText"], true);
}

TEST_F(document_commands, stat_document_before_1970_is_zero) {
  std::string old = m_dir.write("old.txt", "x");
  timespec t[2] = {{-100000, 0}, {-100000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, old.c_str(), t, 0), 0);
  EXPECT_EQ(run("stat_document", old).value()["modified"], 0);
  EXPECT_EQ(run("document_modified", old).value(), 0);
}

struct read_case {
  std::string name;
  std::string content;
  std::optional<std::string> text; // nullopt: the error below
  std::string error;
};

TEST_F(document_commands, read_text_rules) {
  const std::string not_text = "This file does not look like text.";
  const read_case cases[] = {
      // [file name, content, text or error]
      {"plain.txt", "hello\nworld", "hello\nworld", ""},
      {"empty.txt", "", "", ""},
      {"bom.txt", "\xEF\xBB\xBFhi", "hi", ""},
      {"two-boms.txt", "\xEF\xBB\xBF\xEF\xBB\xBFhi", "\xEF\xBB\xBFhi", ""},
      {"bom-later.txt", "hi\xEF\xBB\xBF", "hi\xEF\xBB\xBF", ""},
      {"lossy.txt", "a\xFF\xC3(b", "a\uFFFD\uFFFD(b", ""},
      {"nul-at-8192.txt", with_nul_at(8192, 8200), with_nul_at(8192, 8200), ""},
      {"nul-at-8191.txt", with_nul_at(8191, 8200), std::nullopt, not_text},
      {"nul-first.txt", std::string("\0", 1), std::nullopt, not_text},
  };
  for (const auto &c : cases) {
    auto r = run("read_text", m_dir.write(c.name, c.content));
    ASSERT_EQ(r.ok(), c.text.has_value()) << c.name;
    if (r)
      EXPECT_EQ(r.value(), *c.text) << c.name;
    else
      EXPECT_EQ(r.error(), c.error) << c.name;
  }
}

TEST_F(document_commands, read_text_failures) {
  struct fail_case {
    std::string path, error;
  } cases[] = {
      {m_dir / "missing.txt", "Could not open the file. " + enoent},
      {m_dir.path(), "Could not read the file. Is a directory (os error 21)"},
      {(m_dir / "x") + std::string(1, '\0'),
       "Could not open the file. Invalid argument (os error 22)"},
      // A device reports no size but never ends: read stops past the limit.
      {"/dev/zero",
       "This file is too big to show as text. The limit is 50 MB."},
  };
  for (const auto &c : cases) {
    auto r = run("read_text", c.path);
    ASSERT_FALSE(r) << c.path;
    EXPECT_EQ(r.error(), c.error);
  }
}

TEST_F(document_commands, read_text_limit_is_50_mib) {
  std::string at_limit = m_dir / "at-limit.txt";
  {
    std::ofstream out(at_limit, std::ios::binary);
    std::string block(1 << 20, 'a');
    for (int i = 0; i < 50; ++i)
      out << block;
  }
  auto ok = run("read_text", at_limit);
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(ok.value().get_ref<const std::string &>().size(), 52428800u);

  // One byte more fails on the size alone: the file cannot be opened.
  std::string over = m_dir / "over.txt";
  fs::copy_file(at_limit, over);
  fs::resize_file(over, 52428801);
  fs::permissions(over, fs::perms::none);
  EXPECT_EQ(run("read_text", over).error(),
            "This file is too big to show as text. The limit is 50 MB.");

  // A file that grows past a smaller limit after its size was read.
  std::string small = m_dir.write("small.txt", "12345");
  EXPECT_EQ(read_text_file(small, 4).error(),
            "This file is too big to show as text. The limit is 50 MB.");
  EXPECT_EQ(read_text_file(small, 5).value(), "12345");
}

TEST_F(document_commands, document_modified) {
  std::string file = m_dir.write("a.txt", "x");
  auto stamp = run("document_modified", file);
  ASSERT_TRUE(stamp);
  EXPECT_EQ(stamp.value(), run("stat_document", file).value()["modified"]);
  EXPECT_TRUE(run("document_modified", m_dir.path()).value().is_number());
  fs::remove(file);
  EXPECT_TRUE(run("document_modified", file).value().is_null());
  EXPECT_TRUE(
      run("document_modified", file + std::string(1, '\0')).value().is_null());
}

TEST_F(document_commands, argument_failures) {
  struct arg_case {
    std::string name;
    json args;
    std::string error;
  } cases[] = {
      {"read_text", json::object(),
       "invalid args `path` for command `read_text`: command read_text "
       "missing required key path"},
      {"stat_document", json{{"path", 7}},
       "invalid args `path` for command `stat_document`: invalid type: "
       "integer `7`, expected a string"},
      {"document_modified", json::array(),
       "invalid args `path` for command `document_modified`: command "
       "document_modified missing required key path"},
      {"save_part", json{{"bytes", "abc"}}, "The file's bytes are missing."},
      {"save_part", json::object(), "The file's bytes are missing."},
  };
  for (const auto &c : cases) {
    auto r = call(m_table, c.name, c.args);
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error(), c.error);
  }
}

} // namespace
} // namespace quillfern::docs
