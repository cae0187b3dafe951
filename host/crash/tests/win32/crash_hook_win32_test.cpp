// The crash hook on Windows: the record is made and sent the same way, with
// function names, files and lines from DbgHelp.

#include "crash/crash.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "crash/tests/crash_sender.hpp"
#include "shell/fatal.hpp"

using namespace quillfern;
using quillfern::testing::sender;

namespace {
[[gnu::noinline]] void give_up() {
  throw std::runtime_error("could not keep going in C:\\Users\\crash-tester\\x");
}
} // namespace

TEST(crash_hook_win32, a_failure_is_recorded_then_sent_with_named_frames) {
  sender s;
  auto dir = std::filesystem::path(s.tmp.path()) / "app";
  crash::install(dir, "0.2.1");
  guarded("main", give_up);
  guarded("main", [] { throw std::runtime_error("later"); });
  auto path = dir / "crash.json";
  auto record = crash::parse_saved(quillfern::testing::read_all(path.string()));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->message, "could not keep going in C:\\Users\\crash-tester\\x");
  EXPECT_EQ(record->thread, std::optional<std::string>("main"));
  ASSERT_TRUE(record->location);
  EXPECT_NE(record->location->find("crash_hook_win32_test.cpp:"), std::string::npos)
      << *record->location;

  auto sent = s.send_pending_as_tester(path);
  EXPECT_FALSE(std::filesystem::exists(path));
  ASSERT_EQ(sent.size(), 1u);
  const auto &ex = sent[0]["$exception_list"][0];
  EXPECT_EQ(ex["value"], "could not keep going in <home>\\x");
  EXPECT_EQ(sent[0]["panic_location"], *record->location);
  const auto &frames = ex["stacktrace"]["frames"];
  ASSERT_FALSE(frames.empty());
  // Wine's DbgHelp puts its working folder before the recorded file.
  EXPECT_TRUE(frames.back()["filename"].get<std::string>().ends_with(
      "host/crash/tests/win32/crash_hook_win32_test.cpp"))
      << frames.dump();
}
