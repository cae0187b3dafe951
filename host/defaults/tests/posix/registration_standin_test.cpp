#include <gtest/gtest.h>

#include <algorithm>

#include "defaults/registration.hpp"
#include "defaults/tests/registration_cases.hpp"
#include "defaults/tests/sandbox.hpp"

using namespace quillfern;
using namespace quillfern::defaults;
using quillfern::testing::data_sandbox;
using quillfern::testing::logging_system;
using namespace quillfern::testing;

// These need a hive that starts empty for every case: the stand-in's file
// does, the real registry of a test machine does not.

TEST(registration, a_failure_at_any_step_stops_there) {
  // Calls that can fail: the executable, then every create and set.
  data_sandbox probe_sandbox;
  logging_system probe(platform::system_default_apps());
  ASSERT_TRUE(register_default_apps(k_groups, probe));
  const int steps = probe.counted;
  ASSERT_EQ(steps, 1 + 4 + (6 + 2 * 3) + (6 + 1 * 3) + 2);

  for (int at = 0; at < steps; ++at) {
    data_sandbox sandbox;
    logging_system system(platform::system_default_apps(), at);
    system.executable_override = k_exe;
    auto done = register_default_apps(k_groups, system);
    ASSERT_FALSE(done) << "step " << at;
    std::string reason = at == 0 ? "The executable cannot be found. (os error 2)"
                                 : "Access is denied. (os error 5)";
    EXPECT_EQ(done.error(), "Could not register Quillfern with Windows. " + reason);
    EXPECT_EQ(count(system.log, "notify"), 0u) << "step " << at;
    EXPECT_EQ(count(system.log, "open"), 0u) << "step " << at;
    // Every key opened before the failure is closed.
    EXPECT_EQ(count(system.log, "create"), count(system.log, "close")) << "step " << at;
    // What was written before stays; RegisteredApplications only at the end.
    bool registered = system.read_string("Software\\RegisteredApplications", "Quillfern").has_value();
    EXPECT_EQ(registered, false) << "step " << at;
    if (at > 2) {
      EXPECT_EQ(system.read_string("Software\\Corvalent\\Quillfern\\Capabilities", "ApplicationName"),
                "Quillfern");
    }
  }
}

TEST(registration, failing_midway_keeps_earlier_groups) {
  data_sandbox sandbox;
  // The create of the second group's class.
  logging_system system(platform::system_default_apps(), 1 + 4 + (6 + 2 * 3));
  system.executable_override = k_exe;
  ASSERT_FALSE(register_default_apps(k_groups, system));
  EXPECT_EQ(system.read_string("Software\\Classes\\Quillfern.Plaintextdocument", ""),
            "Plain text document");
  EXPECT_EQ(system.read_string("Software\\Classes\\.log\\OpenWithProgids",
                               "Quillfern.Plaintextdocument"),
            "");
  EXPECT_FALSE(system.read_string("Software\\Classes\\Quillfern.Caf", "").has_value());
}

