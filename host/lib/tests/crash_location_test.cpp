// A failure caught at a command, pool or main-loop boundary is reported with
// the stack of its throw: the report names the function that failed.

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <chrono>
#include <thread>
#include <stdexcept>
#include <string>

#include "crash/crash.hpp"
#include "crash/tests/crash_sender.hpp"
#include "lib/dispatcher.hpp"
#include "platform/throw_trace.hpp"
#include "shell/fatal.hpp"
#include "shell/task_pool.hpp"

namespace quillfern::crash_site {
constexpr int throw_line = __LINE__ + 1;
[[gnu::noinline]] void third() { throw std::runtime_error("the index ran out"); }
[[gnu::noinline]] void second() {
  third();
  asm volatile(""); // keeps the call from becoming a jump
}
[[gnu::noinline]] void first() {
  second();
  asm volatile("");
}
} // namespace quillfern::crash_site

using namespace quillfern;

namespace {

constexpr std::string_view this_file = "host/lib/tests/crash_location_test.cpp";

class crash_location : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    s_previous = new fatal_hook(set_fatal_hook(nullptr));
    set_fatal_hook(*s_previous);
    s_sender = new quillfern::testing::sender();
    crash::install(std::filesystem::path(s_sender->tmp.path()) / "app", "0.2.1");
  }
  static void TearDownTestSuite() {
    set_fatal_hook(*s_previous);
    delete s_sender;
    delete s_previous;
  }
  void SetUp() override {
    if (!platform::throw_stacks_recorded())
      GTEST_SKIP() << "this build leaves the throw hook out";
    ASSERT_TRUE(crash::crash_file());
    std::error_code ec;
    std::filesystem::remove(*crash::crash_file(), ec);
  }

  static inline fatal_hook *s_previous = nullptr;
  static inline quillfern::testing::sender *s_sender = nullptr;
};

struct boundary_case {
  const char *name;
  std::function<void()> fail; // makes crash_site::first fail behind a boundary
  const char *thread;
};

TEST_F(crash_location, the_report_names_the_function_and_line_that_threw) {
  task_pool pool(1, 1);
  shell::command_table table;
  table.add("deep", shell::run_kind::inline_call, [](const auto &) -> shell::json {
    crash_site::first();
    return nullptr;
  });
  dispatcher d(table, pool);
  const boundary_case cases[] = {
      {"command", [&] { d(shell::request{"deep"}, [](shell::reply) {}); }, "main"},
      {"pool job",
       [&] { pool.spawn(crash_site::first); },
       "quillfern-worker"},
      {"main-loop callback", [] { guarded("main", crash_site::first); }, "main"},
  };
  const std::string want_location =
      std::string(this_file) + ":" + std::to_string(crash_site::throw_line) + ":";
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    std::filesystem::remove(*crash::crash_file(), ec);
    c.fail();
    // A pool job's record is written on its worker: wait for it.
    std::optional<crash::saved> record;
    for (int i = 0; i < 1000 && !record; ++i) {
      record = crash::parse_saved(quillfern::testing::read_all(crash::crash_file()->string()));
      if (!record)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(record);
    EXPECT_EQ(record->message, "the index ran out");
    EXPECT_EQ(record->thread, std::optional<std::string>(c.thread));
    ASSERT_TRUE(record->location);
    // The file as the build recorded it (Windows: the full path).
    std::string location = *record->location;
    std::replace(location.begin(), location.end(), '\\', '/');
    EXPECT_NE(location.find(want_location), std::string::npos) << location;

    auto sent = s_sender->send_pending_as_tester(*crash::crash_file());
    ASSERT_FALSE(sent.empty());
    const auto &event = sent.back();
    EXPECT_EQ(event["panic_location"], *record->location);
    const auto &frames = event["$exception_list"][0]["stacktrace"]["frames"];
    ASSERT_GE(frames.size(), 3u) << frames.dump();
    // Outermost first: the thrower last, its two callers before it. DbgHelp
    // under Wine names free functions without their namespace.
    const bool qualified = platform::os_name() != "windows";
    const char *chain[] = {"first", "second", "third"};
    for (std::size_t i = 0; i < 3; ++i) {
      const auto &frame = frames[frames.size() - 3 + i];
      auto name = frame["function"].get<std::string>();
      std::string want = (qualified ? "quillfern::crash_site::" : "") + std::string(chain[i]);
      EXPECT_EQ(name.rfind(want, 0), 0u) << frame.dump();
      if (qualified)
        EXPECT_EQ(frame["in_app"], true);
    }
    // Wine's DbgHelp puts its working folder before the recorded file.
    EXPECT_TRUE(frames.back()["filename"].get<std::string>().ends_with(this_file))
        << frames.back().dump();
    EXPECT_EQ(frames.back()["lineno"], crash_site::throw_line);
  }
}

TEST_F(crash_location, a_failure_without_a_text_is_recorded_as_panic) {
  guarded("main", [] { throw 42; });
  auto record = crash::parse_saved(quillfern::testing::read_all(crash::crash_file()->string()));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->message, "panic");
}

} // namespace
