// The crash hook in a real failing process, with function names, files and
// lines from the POSIX stack capture.

#include "crash/crash.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <filesystem>
#include <stdexcept>
#include <thread>

#include "crash/tests/crash_sender.hpp"
#include "shell/fatal.hpp"

using namespace quillfern;
using quillfern::testing::sender;

namespace quillfern::crash_probe {
[[gnu::noinline]] void throw_it() {
  throw std::runtime_error("could not keep going in C:\\Users\\crash-tester\\x");
}
// Throws through a noexcept boundary: std::terminate runs, as in the host.
[[gnu::noinline]] void fail_hard() noexcept { throw_it(); }
} // namespace quillfern::crash_probe

namespace {

// What the host's terminate handler does: report, then end with 101.
void host_like_terminate() {
  std::string what = "unknown error";
  try {
    std::rethrow_exception(std::current_exception());
  } catch (const std::exception &e) {
    what = e.what();
  } catch (...) {
  }
  report_fatal("main", what);
  std::_Exit(101);
}

} // namespace

TEST(crash_hook, a_crashing_process_leaves_crash_json_that_the_next_start_sends) {
  GTEST_FLAG_SET(death_test_style, "fast"); // the child shares the folder
  sender s;
  auto dir = std::filesystem::path(s.tmp.path()) / "app";
  EXPECT_EXIT(
      {
        crash::install(dir, "0.2.1");
        std::set_terminate(host_like_terminate);
        quillfern::crash_probe::fail_hard();
      },
      ::testing::ExitedWithCode(101), "");
  auto path = dir / "crash.json";
  ASSERT_TRUE(std::filesystem::exists(path));
  auto record = crash::parse_saved(quillfern::testing::read_all(path.string()));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->thread, std::optional<std::string>("main"));
  EXPECT_EQ(record->app_version, "0.2.1");
  EXPECT_GT(record->at, 1600000000);
  EXPECT_NE(record->backtrace.find("quillfern::crash_probe::throw_it"), std::string::npos)
      << record->backtrace;

  // The next start: telemetry_start runs the pending step.
  auto sent = s.send_pending_as_tester(path);
  EXPECT_FALSE(std::filesystem::exists(path));
  ASSERT_EQ(sent.size(), 1u);
  const auto &ex = sent[0]["$exception_list"][0];
  EXPECT_EQ(ex["value"], "could not keep going in <home>\\x");
  const auto &frames = ex["stacktrace"]["frames"];
  ASSERT_FALSE(frames.empty());
  // Outermost first; the thrower is the last frame, recognised as ours, and
  // the noexcept function that ended the process is its caller.
  EXPECT_EQ(frames.back()["function"].get<std::string>().rfind(
                "quillfern::crash_probe::throw_it", 0),
            0u)
      << frames.dump();
  EXPECT_EQ(frames.back()["in_app"], true);
  EXPECT_EQ(frames[frames.size() - 2]["function"].get<std::string>().rfind(
                "quillfern::crash_probe::fail_hard", 0),
            0u);
  EXPECT_TRUE(frames.back().contains("filename")) << frames.back().dump();
  EXPECT_EQ(frames.back()["filename"].get<std::string>().find("host/crash/tests/posix/crash_hook_test.cpp"),
            0u);
}

TEST(crash_hook, a_failing_thread_is_recorded_and_the_process_goes_on) {
  GTEST_FLAG_SET(death_test_style, "fast"); // the child shares the folder
  quillfern::testing::temp_dir tmp;
  auto dir = std::filesystem::path(tmp.path());
  EXPECT_EXIT(
      {
        crash::install(dir, "0.2.1");
        std::thread worker([] {
          guarded("quillfern-worker", [] { throw std::runtime_error("worker broke"); });
        });
        worker.join();
        // A second failure leaves the first record.
        guarded("main", [] { throw std::runtime_error("later"); });
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  auto record = crash::parse_saved(quillfern::testing::read_all((dir / "crash.json").string()));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->message, "worker broke");
  EXPECT_EQ(record->thread, std::optional<std::string>("quillfern-worker"));
  ASSERT_TRUE(record->location);
}

TEST(crash_hook, a_thread_that_is_not_main_is_never_called_main) {
  GTEST_FLAG_SET(death_test_style, "fast"); // the child shares the folder
  quillfern::testing::temp_dir tmp;
  auto dir = std::filesystem::path(tmp.path());
  EXPECT_EXIT(
      {
        crash::install(dir, "0.2.1");
        std::thread worker([] {
          pthread_setname_np(pthread_self(), "qf-probe");
          report_fatal("main", "terminated elsewhere");
        });
        worker.join();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  auto record = crash::parse_saved(quillfern::testing::read_all((dir / "crash.json").string()));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->thread, std::optional<std::string>("qf-probe"));
}
