#include "platform/process.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/tests/temp_dir.hpp"

namespace quillfern::platform {
namespace {

namespace fs = std::filesystem;
using quillfern::testing::temp_dir;

TEST(process, alive_check) {
  EXPECT_TRUE(process_alive(process_id()));
  EXPECT_TRUE(process_alive(static_cast<std::uint32_t>(::getppid())));
  EXPECT_FALSE(process_alive(0));
  EXPECT_FALSE(process_alive(0xFFFFFFFFu));
  pid_t child = ::fork();
  if (child == 0)
    ::_exit(0);
  ::waitpid(child, nullptr, 0);
  EXPECT_FALSE(process_alive(static_cast<std::uint32_t>(child)));
}

class path_guard {
public:
  explicit path_guard(const std::string &value) {
    if (const char *old = std::getenv("PATH"))
      m_old = old;
    ::setenv("PATH", value.c_str(), 1);
  }
  ~path_guard() { ::setenv("PATH", m_old.c_str(), 1); }

private:
  std::string m_old;
};

TEST(process, start_reports_missing_and_failing_programs) {
  temp_dir dir;
  std::string bin = dir / "bin";
  std::string work = dir / "work";
  fs::create_directories(work);
  dir.write("bin/tool", "#!/bin/sh\npwd > \"$1\"\n");
  fs::permissions(bin + "/tool", fs::perms::owner_exec, fs::perm_options::add);
  dir.write("bin/plain", "#!/bin/sh\n");
  // Only absolute folders are searched.
  dir.write("work/local", "#!/bin/sh\n");
  fs::permissions(work + "/local", fs::perms::owner_exec,
                  fs::perm_options::add);

  path_guard path("::.:relative:" + bin);
  fs::current_path(work);

  auto missing = start_process({"no-such-program", {}}, work);
  EXPECT_EQ(missing.status, start_status::not_found);
  auto local = start_process({"local", {}}, work);
  EXPECT_EQ(local.status, start_status::not_found);

  auto plain = start_process({"plain", {}}, work);
  EXPECT_EQ(plain.status, start_status::failed);
  EXPECT_EQ(plain.error, "Permission denied (os error 13)");

  std::string out = dir / "pwd.txt";
  auto started = start_process({"tool", {out}}, work);
  ASSERT_EQ(started.status, start_status::started);
  wait_for_process(started.handle);
  EXPECT_EQ(quillfern::testing::read_all(out), work + "\n");
}

} // namespace
} // namespace quillfern::platform
