/*
 * Runs the open_terminal command for real, with small shell scripts in place of the terminals.
 * install writes a script, use_path makes its folder the whole PATH, run calls the command and
 * started waits for the script's output. PATH and the output variable belong to the whole process,
 * so the fixture puts PATH back and removes the variable afterwards.
 */
#include "lib/terminal.hpp"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

#include "platform/tests/temp_dir.hpp"

namespace quillfern {
namespace {

namespace fs = std::filesystem;
using quillfern::testing::read_all;
using quillfern::testing::temp_dir;

// A PATH of our own with stand-in terminals that write where they started.
class open_terminal : public ::testing::Test {
protected:
  open_terminal() {
    if (const char *p = std::getenv("PATH"))
      m_old_path = p;
    ::setenv("QF_TERMINAL_OUT", (m_dir / "started.txt").c_str(), 1);
    register_terminal_command(m_table);
  }
  ~open_terminal() override {
    ::setenv("PATH", m_old_path.c_str(), 1);
    ::unsetenv("QF_TERMINAL_OUT");
  }

  void install(const std::string &program, bool runnable = true) {
    // Started in /docs, the script named xterm writes "xterm /docs" and a line end. One line thus
    // shows both which candidate ran and in which folder.
    std::string path =
        m_dir.write("bin/" + program, "#!/bin/sh\necho \"" + program +
                                          " $(pwd)\" > \"$QF_TERMINAL_OUT\"\n");
    if (runnable)
      fs::permissions(path, fs::perms::owner_exec, fs::perm_options::add);
  }
  // Replaces PATH instead of extending it, so terminals installed on the machine are not found.
  void use_path() { ::setenv("PATH", (m_dir / "bin").c_str(), 1); }

  shell::reply run(const shell::json &args) {
    shell::request req;
    req.name = "open_terminal";
    req.body = args;
    try {
      // The command is called without a dispatcher, so its command_error is caught below and
      // turned into a failed reply.
      return m_table.find("open_terminal")->fn(req);
    } catch (const shell::command_error &e) {
      return fail(e.what());
    }
  }

  // What the stand-in wrote, once it has run.
  std::string started() {
    std::string out = m_dir / "started.txt";
    std::string text;
    // The script runs on its own after the command has answered, so its file is polled for up to
    // 500 times 20 ms, or 10 seconds. The line end is written last and marks complete output.
    for (int i = 0; i < 500 && !text.ends_with('\n'); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      text = read_all(out);
    }
    // Removed so that the next call cannot read this run's output.
    fs::remove(out);
    return text;
  }

  temp_dir m_dir;
  shell::command_table m_table;
  std::string m_old_path;
};

TEST_F(open_terminal, opens_in_the_documents_folder) {
  // Both are installed, so the expected output also proves that x-terminal-emulator is preferred
  // to xterm.
  install("x-terminal-emulator");
  install("xterm");
  use_path();
  std::string docs = m_dir / "docs";
  std::string file = m_dir.write("docs/a.txt", "a");
  // A file and a missing file both lead to their parent folder, a trailing slash is dropped, and
  // the root stays the root.
  struct folder_case {
    std::string path, folder;
  } cases[] = {
      // [path, where the terminal starts]
      {file, docs},       {docs, docs},
      {docs + "/", docs}, {docs + "/deleted.txt", docs},
      {"/", "/"},
  };
  for (const auto &c : cases) {
    auto r = run({{"path", c.path}});
    ASSERT_TRUE(r) << c.path << ": " << r.error();
    EXPECT_TRUE(r.value().is_null());
    EXPECT_EQ(started(), "x-terminal-emulator " + c.folder + "\n") << c.path;
  }
}

TEST_F(open_terminal, failures) {
  // A working terminal is present, so each failure must come from the path or the arguments.
  install("x-terminal-emulator");
  use_path();
  struct fail_case {
    shell::json args;
    std::string error;
  } cases[] = {
      {{{"path", "docs/a.txt"}}, "This is not a full path."},
      {{{"path", ""}}, "This is not a full path."},
      {{{"path", m_dir / "gone/a.txt"}}, "This folder is gone."},
      {{{"path", m_dir / "gone/deeper/"}}, "This folder is gone."},
      {shell::json::object(),
       "invalid args `path` for command `open_terminal`: command "
       "open_terminal missing required key path"},
  };
  for (const auto &c : cases) {
    auto r = run(c.args);
    ASSERT_FALSE(r) << c.args.dump();
    EXPECT_EQ(r.error(), c.error);
  }
  // No script ran for any of the refused paths.
  EXPECT_FALSE(fs::exists(m_dir / "started.txt"));
}

TEST_F(open_terminal, candidates_in_order) {
  const std::string here = m_dir.path();
  use_path();
  // The folder on PATH exists but is empty, so every candidate is reported as not found.
  fs::create_directories(m_dir / "bin");
  EXPECT_EQ(run({{"path", here}}).error(), "No terminal app was found.");

  install("xterm");
  // The preferred candidate is still absent, so the search goes on to xterm.
  ASSERT_TRUE(run({{"path", here}}));
  EXPECT_EQ(started(), "xterm " + here + "\n");

  // A first candidate that exists but cannot start stops the search.
  install("x-terminal-emulator", /* runnable */ false);
  // The working xterm is still installed, yet the error of the first candidate is returned and
  // xterm is not tried.
  EXPECT_EQ(run({{"path", here}}).error(),
            "Could not open a terminal. Permission denied (os error 13)");
  EXPECT_FALSE(fs::exists(m_dir / "started.txt"));
}

} // namespace
} // namespace quillfern
