// Terminal start on Windows: Windows Terminal (wt.exe) from the search path,
// started by CreateProcessW in the document's folder.

#include "lib/terminal.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/tests/temp_dir.hpp"
#include "platform/win32/wide_text.hpp"
#include "testing/env.hpp"

namespace quillfern {
namespace {

namespace fs = std::filesystem;
using quillfern::testing::env_guard;
using quillfern::testing::read_all;
using quillfern::testing::temp_dir;

// The stand-in sits beside this test program.
fs::path fake_terminal() {
  // The size counts wide characters, not bytes, and the returned length leaves out the terminator,
  // so n bounds the string as it is.
  wchar_t self[MAX_PATH * 2];
  DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH * 2);
  return fs::path(std::wstring(self, n)).parent_path() / "qf_fake_terminal.exe";
}

// Lets two spellings of one path compare equal as text: C:/Tmp/Bin becomes c:\tmp\bin.
std::string windows_form(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  std::transform(path.begin(), path.end(), path.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return path;
}

// A command_error becomes a failed reply, so a test reads a thrown refusal the same way as a
// returned one.
shell::reply run(shell::command_table &table, const shell::json &args) {
  shell::request req;
  req.name = "open_terminal";
  req.body = args;
  try {
    return table.find("open_terminal")->fn(req);
  } catch (const shell::command_error &e) {
    return fail(e.what());
  }
}

TEST(open_terminal_win32, starts_windows_terminal_in_the_documents_folder) {
  temp_dir dir;
  fs::create_directories(fs::path(dir / "bin"));
  ASSERT_TRUE(fs::copy_file(fake_terminal(), fs::path(dir / "bin/wt.exe")));
  const std::string file = dir.write("docs/a b.txt", "a");
  const std::string out = dir / "started.txt";
  // PATH is set to this folder alone, so the copy is found and not a wt.exe from the machine's own
  // PATH.
  env_guard path("PATH", windows_form(dir / "bin"));
  env_guard target("QF_LAUNCH_OUT", windows_form(out));
  shell::command_table table;
  register_terminal_command(table);

  auto r = run(table, {{"path", file}});
  ASSERT_TRUE(r) << r.error();
  std::string text;
  // The started program writes on its own time, so the file is read again until both lines are
  // there, for at most 500 waits of 20 ms, about 10 s.
  for (int i = 0; i < 500 && std::count(text.begin(), text.end(), '\n') < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    text = read_all(out);
  }
  auto line_end = text.find('\n');
  ASSERT_NE(line_end, std::string::npos) << text;
  // The dot names no folder by itself; the working folder on the second line shows where the
  // terminal opens.
  EXPECT_EQ(text.substr(0, line_end), "wt.exe -d .");
  EXPECT_EQ(windows_form(text.substr(line_end + 1)), windows_form(dir / "docs") + "\n");
}

TEST(open_terminal_win32, windows_paths_that_are_not_full_are_refused) {
  shell::command_table table;
  register_terminal_command(table);
  // C:a.txt depends on the current folder of drive C and \a.txt on the current drive, so neither
  // names one fixed file.
  for (const char *path : {"docs\\a.txt", "C:a.txt", "\\a.txt"})
    EXPECT_EQ(run(table, {{"path", path}}).error(), "This is not a full path.") << path;
}

} // namespace
} // namespace quillfern
