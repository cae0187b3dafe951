// The installer step on Windows: the checked download is started as a
// program, in its own folder, with the update flags.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "testing/env.hpp"
#include "update/tests/update_fixtures.hpp"

using namespace quillfern;
using namespace quillfern::update;
using namespace quillfern::update::testing;
namespace fs = std::filesystem;

namespace {

// Built beside this test program.
fs::path fake_installer() {
  wchar_t self[MAX_PATH * 2];
  DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH * 2);
  return fs::path(std::wstring(self, n)).parent_path() / "qf_fake_installer.exe";
}

std::string file_bytes(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string windows_form(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  std::transform(path.begin(), path.end(), path.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return path;
}

} // namespace

TEST(UpdaterWin32, StartsTheCheckedInstallerWithTheUpdateFlags) {
  temp_dir dir;
  const std::string out = windows_form(dir / "installer-ran.txt");
  qt::env_guard target("QF_LAUNCH_OUT", out);
  test_key key;
  site s;
  s.download = file_bytes(fake_installer());
  ASSERT_GT(s.download.size(), 1000u);
  s.publish("1.0.0", key.sign(s.download));
  service svc(s.service_options(key, dir.path()));
  ASSERT_TRUE(svc.check());
  auto done = svc.download_and_install("1.0.0", [](const shell::json &) {});
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ(done.value(), platform::installer_outcome::started);

  std::string text;
  for (int i = 0; i < 500 && text.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    text = qt::read_all(out);
  }
  auto line_end = text.find('\n');
  ASSERT_NE(line_end, std::string::npos) << text;
  const std::string updates = windows_form(dir / "updates");
  const std::string program = updates + "\\quillfern-1.0.0-setup.exe";
  const std::string command = text.substr(0, line_end);
  const std::string flags = " /P /UPDATE";
  ASSERT_TRUE(command.ends_with(flags)) << command;
  EXPECT_EQ(windows_form(command.substr(0, command.size() - flags.size())), program);
  EXPECT_EQ(windows_form(text.substr(line_end + 1)), updates + "\n");
}

TEST(UpdaterWin32, AnInstallerThatCannotStartIsAFailure) {
  temp_dir dir;
  test_key key;
  site s;
  s.download = "not a program";
  s.publish("1.0.0", key.sign(s.download));
  service svc(s.service_options(key, dir.path()));
  ASSERT_TRUE(svc.check());
  auto done = svc.download_and_install("1.0.0", [](const shell::json &) {});
  ASSERT_FALSE(done);
  EXPECT_TRUE(done.error().starts_with("Could not start the installer: ")) << done.error();
  EXPECT_NE(done.error().find("(os error "), std::string::npos) << done.error();
}
