/*
 * Checks which program arguments count as launch files and how they are handed over. The fixture
 * fills a temporary folder with files, links, a pipe and a folder, and makes it the current folder
 * so that relative arguments resolve there. One test compares collected paths; the other follows
 * them through opened_files to the take_opened_files command.
 */
#include "lib/launch_files.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/tests/temp_dir.hpp"

namespace quillfern {
namespace {

namespace fs = std::filesystem;
using quillfern::testing::temp_dir;
using strings = std::vector<std::string>;

class launch_files : public ::testing::Test {
protected:
  launch_files() {
    m_dir.write("a.txt", "a");
    m_dir.write("b.txt", "b");
    m_dir.write("-dash.txt", "-");
    // The byte FF cannot occur in UTF-8, so this file exists but its name is not valid text.
    m_dir.write("\xFF.txt", "not text");
    fs::create_directory(m_dir / "folder");
    fs::create_symlink(m_dir / "a.txt", m_dir / "file-link");
    fs::create_directory_symlink(m_dir / "folder", m_dir / "folder-link");
    ::mkfifo((m_dir / "pipe").c_str(), 0600);
    m_old_cwd = fs::current_path();
    fs::current_path(m_dir.path());
  }
  // The destructor body runs before the members are destroyed, so the process leaves the folder
  // before m_dir goes away.
  ~launch_files() override { fs::current_path(m_old_cwd); }

  temp_dir m_dir;
  fs::path m_old_cwd;
};

struct collect_case {
  strings args; // after the program's path
  strings want; // names in the temporary folder
};

TEST_F(launch_files, collect_keeps_existing_files_in_order) {
  const std::string abs_b = m_dir / "b.txt";
  // A leading dash makes an argument a flag even if such a file exists, while ./-dash.txt is kept.
  // Dots are resolved, so folder/../a.txt gives a.txt, but a link to a file keeps its own name.
  const collect_case cases[] = {
      // [arguments, launch files]
      {{}, {}},
      {{"-x", "--flag", m_dir / "folder", m_dir / "missing.txt", ""}, {}},
      {{"b.txt", "-x", "a.txt"}, {"b.txt", "a.txt"}},
      {{abs_b, "folder", "missing", "a.txt"}, {"b.txt", "a.txt"}},
      {{"a.txt", "a.txt"}, {"a.txt", "a.txt"}},
      {{"-dash.txt"}, {}},
      {{"./-dash.txt"}, {"-dash.txt"}},
      {{"folder/../a.txt", ".//folder/..//b.txt"}, {"a.txt", "b.txt"}},
      {{"../" + fs::path(m_dir.path()).filename().string() + "/a.txt"}, {"a.txt"}},
      {{"file-link", "folder-link", "pipe"}, {"file-link"}},
      {{"\xFF.txt"}, {}},
  };
  for (const auto &c : cases) {
    strings args = {"/usr/bin/quillfern"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    strings want;
    // The expected names become full paths, so relative arguments must come out absolute too.
    for (const auto &name : c.want)
      want.push_back(m_dir / name);
    EXPECT_EQ(collect_launch_files(args), want)
        << ::testing::PrintToString(c.args);
  }
  // The program's own path is never a launch file.
  EXPECT_EQ(collect_launch_files(strings{m_dir / "a.txt"}), strings{});
}

TEST_F(launch_files, take_opened_files_hands_over_once) {
  opened_files opened;
  shell::command_table table;
  register_launch_commands(table, opened);
  const shell::command_entry *take = table.find("take_opened_files");
  ASSERT_NE(take, nullptr);
  EXPECT_EQ(take->kind, shell::run_kind::inline_call);
  shell::request req;
  req.name = "take_opened_files";
  req.body = shell::bytes{1, 2}; // the payload is not looked at

  EXPECT_EQ(take->fn(req), shell::json::array());
  // Files added after registration are seen by the command, and taking them empties the list: the
  // next call answers with an empty array.
  opened.append(collect_launch_files(strings{"quillfern", "a.txt", "b.txt"}));
  EXPECT_EQ(take->fn(req), shell::json({m_dir / "a.txt", m_dir / "b.txt"}));
  EXPECT_EQ(take->fn(req), shell::json::array());
}

} // namespace
} // namespace quillfern
