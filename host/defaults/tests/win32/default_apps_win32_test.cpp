// The Win32 registry and association calls themselves, under the current
// user's hive of the machine the tests run on.

#include <gtest/gtest.h>

#include "platform/default_apps_system.hpp"

namespace quillfern::platform {
namespace {

TEST(default_apps_win32, keys_and_values_round_trip_below_the_current_user) {
  auto &system = system_default_apps();
  auto key = system.create_key(current_user, "Software\\QuillfernTest\\Nested\\Key");
  ASSERT_TRUE(key) << key.error();
  ASSERT_TRUE(system.set_string(key.value(), "", "default value"));
  ASSERT_TRUE(system.set_string(key.value(), "Café", "\"C:\\Program Files\\x.exe\" \"%1\""));
  system.close_key(key.value());
  EXPECT_EQ(system.read_string("Software\\QuillfernTest\\Nested\\Key", ""), "default value");
  EXPECT_EQ(system.read_string("Software\\QuillfernTest\\Nested\\Key", "Café"),
            "\"C:\\Program Files\\x.exe\" \"%1\"");
  EXPECT_EQ(system.read_string("Software\\QuillfernTest\\Nested\\Key", "absent"), std::nullopt);
  EXPECT_EQ(system.read_string("Software\\QuillfernTest\\Absent", ""), std::nullopt);
}

TEST(default_apps_win32, executable_and_handlers_come_from_the_system) {
  auto &system = system_default_apps();
  auto exe = system.executable_text();
  ASSERT_TRUE(exe) << exe.error();
  EXPECT_TRUE(exe.value().ends_with("qf_defaults_tests.exe")) << exe.value();
  // Every Windows (and Wine) opens text files with something.
  auto txt = system.handler_executable("txt");
  ASSERT_TRUE(txt.has_value());
  EXPECT_TRUE(txt->ends_with(".exe") || txt->ends_with(".EXE")) << *txt;
  EXPECT_EQ(system.handler_executable("qf-no-such-kind"), std::nullopt);
  system.notify_associations_changed();
}

} // namespace
} // namespace quillfern::platform
