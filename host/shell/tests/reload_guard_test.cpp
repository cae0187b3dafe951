#include "shell/reload_guard.hpp"

#include <gtest/gtest.h>

#include <vector>

using quillfern::shell::reload_guard;
using namespace std::chrono_literals;

namespace {

struct guard_case {
  const char *name;
  std::vector<std::chrono::milliseconds> at; // crash times from a start
  std::vector<bool> want;
};

TEST(reload_guard, allows_three_reloads_a_minute) {
  const guard_case cases[] = {
      {"three quick ones pass", {0ms, 10ms, 20ms}, {true, true, true}},
      {"the fourth within a minute is refused", {0ms, 1s, 2s, 3s}, {true, true, true, false}},
      {"refusals do not count as reloads", {0ms, 1s, 2s, 3s, 60s}, {true, true, true, false, true}},
      {"a minute after the first, one more passes", {0ms, 30s, 59s, 60s, 61s}, {true, true, true, true, false}},
      {"slow crashes never stop", {0s, 40s, 80s, 120s, 160s, 200s}, {true, true, true, true, true, true}},
  };
  for (const auto &c : cases) {
    reload_guard guard;
    const auto start = reload_guard::clock::time_point{} + 1h;
    for (size_t i = 0; i < c.at.size(); ++i)
      EXPECT_EQ(guard.allow(start + c.at[i]), c.want[i]) << c.name << " #" << i;
  }
}

} // namespace
