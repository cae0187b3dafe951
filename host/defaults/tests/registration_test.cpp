/*
 * Runs register_default_apps on the real system wrapped in a logger and checks both sides of it:
 * the values that can be read back afterwards and the calls that led to them. Each registering
 * test sets up its sandbox first, then the logger. No test here expects a value to be absent, so
 * they also hold on a registry that already has entries. Two tests fix the executable path; the
 * others use the path the system reports.
 */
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


TEST(registration, writes_every_key_and_value_then_opens_settings) {
  data_sandbox sandbox;
  logging_system system(platform::system_default_apps());
  auto done = register_default_apps(k_groups, system);
  ASSERT_TRUE(done) << done.error();
  // No override is set, so the stored icon and command must carry the path the wrapped system
  // reports, not k_exe.
  auto exe = platform::system_default_apps().executable_text();
  ASSERT_TRUE(exe);
  // Reads go through to the wrapped system, so this checks what was stored and not what was
  // logged.
  for (const auto &v : expected_registry(exe.value()))
    EXPECT_EQ(system.read_string(v.key, v.name), v.value) << v.key << " [" << v.name << "]";
  EXPECT_EQ(system.log.back(),
            "open ms-settings:defaultapps?registeredAppUser=Quillfern");
  EXPECT_EQ(count(system.log, "notify"), 1u);
  EXPECT_EQ(count(system.log, "create"), count(system.log, "close"))
      << "every key opened is closed";
}

// Pins the whole call sequence. The Capabilities and FileAssociations keys stay open across all
// groups and are closed only after the notification, while a class key stays open until its last
// extension is done. RegisteredApplications is written after the groups, so a run that stops
// earlier does not leave the program registered.
TEST(registration, steps_run_in_order) {
  data_sandbox sandbox;
  logging_system system(platform::system_default_apps());
  system.executable_override = k_exe;
  ASSERT_TRUE(register_default_apps({{"Plain text document", {"txt", "log"}}}, system));
  const std::string caps = "HKCU\\Software\\Corvalent\\Quillfern\\Capabilities";
  const std::string cls = "HKCU\\Software\\Classes\\Quillfern.Plaintextdocument";
  const std::string fa = caps + "\\FileAssociations";
  // The counted calls are 4 to set up the capabilities, 6 for the class (three creates, three
  // sets), 3 for each extension and 2 for RegisteredApplications. With the executable lookup,
  // which is counted but not logged, that makes 1 + 4 + 12 + 2 = 19.
  std::vector<std::string> want = {
      "create " + caps,
      "set " + caps + " [ApplicationName]=Quillfern",
      "set " + caps + " [ApplicationDescription]=A reader for every kind of document",
      "create " + fa,
      "create " + cls,
      "set " + cls + " []=Plain text document",
      "create " + cls + "\\DefaultIcon",
      "set " + cls + "\\DefaultIcon []=\"C:\\Programs\\reader.exe\",0",
      "close " + cls + "\\DefaultIcon",
      "create " + cls + "\\shell\\open\\command",
      "set " + cls + "\\shell\\open\\command []=\"C:\\Programs\\reader.exe\" \"%1\"",
      "close " + cls + "\\shell\\open\\command",
      "set " + fa + " [.txt]=Quillfern.Plaintextdocument",
      "create HKCU\\Software\\Classes\\.txt\\OpenWithProgids",
      "set HKCU\\Software\\Classes\\.txt\\OpenWithProgids [Quillfern.Plaintextdocument]=",
      "close HKCU\\Software\\Classes\\.txt\\OpenWithProgids",
      "set " + fa + " [.log]=Quillfern.Plaintextdocument",
      "create HKCU\\Software\\Classes\\.log\\OpenWithProgids",
      "set HKCU\\Software\\Classes\\.log\\OpenWithProgids [Quillfern.Plaintextdocument]=",
      "close HKCU\\Software\\Classes\\.log\\OpenWithProgids",
      "close " + cls,
      "create HKCU\\Software\\RegisteredApplications",
      "set HKCU\\Software\\RegisteredApplications [Quillfern]=Software\\Corvalent\\Quillfern\\Capabilities",
      "close HKCU\\Software\\RegisteredApplications",
      "notify",
      "close " + fa,
      "close " + caps,
      "open ms-settings:defaultapps?registeredAppUser=Quillfern",
  };
  EXPECT_EQ(system.log, want);
}

TEST(registration, second_registration_writes_the_same_and_opens_again) {
  data_sandbox sandbox;
  logging_system first(platform::system_default_apps());
  ASSERT_TRUE(register_default_apps(k_groups, first));
  // A new logger starts with an empty log, but the sandbox is the same, so the values of the first
  // run are still there.
  logging_system second(platform::system_default_apps());
  ASSERT_TRUE(register_default_apps(k_groups, second));
  // Equal logs mean that existing keys are written again, not skipped.
  EXPECT_EQ(first.log, second.log);
  auto exe = platform::system_default_apps().executable_text();
  for (const auto &v : expected_registry(exe.value()))
    EXPECT_EQ(second.read_string(v.key, v.name), v.value);
}

TEST(registration, no_groups_still_registers_the_capabilities) {
  data_sandbox sandbox;
  logging_system system(platform::system_default_apps());
  system.executable_override = k_exe;
  ASSERT_TRUE(register_default_apps({}, system));
  EXPECT_EQ(system.read_string("Software\\RegisteredApplications", "Quillfern"),
            "Software\\Corvalent\\Quillfern\\Capabilities");
  // The FileAssociations key is created even when there is nothing to put into it.
  EXPECT_EQ(count(system.log, "create HKCU\\Software\\Corvalent\\Quillfern\\Capabilities\\FileAssociations"), 1u);
  EXPECT_EQ(count(system.log, "open "), 1u);
}

TEST(registration, settings_failure_gives_the_system_text_alone) {
  data_sandbox sandbox;
  logging_system system(platform::system_default_apps());
  // Affects open_address alone; the registry calls before it still succeed.
  system.open_failure = "No application is associated. (os error 1155)";
  auto done = register_default_apps(k_groups, system);
  ASSERT_FALSE(done);
  // The text has no "Could not register" sentence before it, because the registration itself went
  // through.
  EXPECT_EQ(done.error(), "No application is associated. (os error 1155)");
  // The notification has already been sent when opening Settings fails, so the failure undoes
  // nothing.
  EXPECT_EQ(count(system.log, "notify"), 1u);
}

TEST(registration, settings_address_escapes_spaces_only) {
  // [application name, address]
  std::pair<const char *, const char *> cases[] = {
      {"Quillfern", "ms-settings:defaultapps?registeredAppUser=Quillfern"},
      {"My Reader 2", "ms-settings:defaultapps?registeredAppUser=My%20Reader%202"},
      {"A&B?", "ms-settings:defaultapps?registeredAppUser=A&B?"},
  };
  // Each space is replaced, not just the first: "My Reader 2" has two and gets %20 twice.
  for (auto [name, want] : cases)
    EXPECT_EQ(default_apps_settings_address(name), want);
}

TEST(registration, built_in_groups_register_every_extension) {
  data_sandbox sandbox;
  logging_system system(platform::system_default_apps());
  ASSERT_TRUE(register_default_apps(file_associations(), system));
  for (const auto &group : file_associations())
    for (const auto &ext : group.extensions) {
      // All extensions share this one key, so an extension listed in two groups would keep only
      // the later identifier and fail the check for the earlier group.
      EXPECT_EQ(system.read_string("Software\\Corvalent\\Quillfern\\Capabilities\\FileAssociations", "." + ext),
                sanitize_prog_id_name(group.name));
    }
}
