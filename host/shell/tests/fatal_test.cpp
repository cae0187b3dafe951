#include "shell/fatal.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace quillfern;

namespace {

struct reported {
  std::string thread, message;
};

// Installs a hook that records reports; puts the old hook back at the end.
class hook_recorder {
public:
  hook_recorder() {
    m_previous = set_fatal_hook([this](std::string_view t, std::string_view m) {
      m_reports.push_back({std::string(t), std::string(m)});
    });
  }
  ~hook_recorder() { set_fatal_hook(m_previous); }
  const std::vector<reported> &reports() const { return m_reports; }

private:
  fatal_hook m_previous;
  std::vector<reported> m_reports;
};

struct guarded_case {
  const char *name;
  std::function<void()> body;
  bool want_ok;
  const char *want_message; // nullptr: nothing reported
};

} // namespace

TEST(fatal, guarded_reports_and_swallows_what_escapes) {
  const guarded_case cases[] = {
      {"returns", [] {}, true, nullptr},
      {"runtime_error", [] { throw std::runtime_error("disk on fire"); },
       false, "disk on fire"},
      {"logic_error", [] { throw std::out_of_range("index 7"); }, false,
       "index 7"},
      {"not an exception type", [] { throw 42; }, false, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    hook_recorder rec;
    EXPECT_EQ(guarded("worker-3", c.body), c.want_ok);
    if (!c.want_message) {
      EXPECT_TRUE(rec.reports().empty());
      continue;
    }
    ASSERT_EQ(rec.reports().size(), 1u);
    EXPECT_EQ(rec.reports()[0].thread, "worker-3");
    EXPECT_EQ(rec.reports()[0].message, c.want_message);
  }
}

TEST(fatal, hook_is_replaced_and_a_failing_hook_is_contained) {
  int first = 0;
  auto original = set_fatal_hook([&](auto, auto) { ++first; });
  auto mine = set_fatal_hook([](auto, auto) { throw std::runtime_error("x"); });
  // The previous hook is handed back, so a caller can chain to it.
  ASSERT_TRUE(mine);
  mine("main", "chained");
  EXPECT_EQ(first, 1);

  EXPECT_NO_THROW(report_fatal("main", "hook throws"));
  EXPECT_FALSE(guarded("main", [] { throw std::runtime_error("again"); }));

  set_fatal_hook(nullptr);
  EXPECT_NO_THROW(report_fatal("main", "no hook at all"));
  set_fatal_hook(original);
}
