// The installer step where there is no installer to run: the command is
// written down.

#include <gtest/gtest.h>

#include <fstream>

#include "update/tests/update_fixtures.hpp"

using namespace quillfern;
using namespace quillfern::update;
using namespace quillfern::update::testing;

TEST(Updater, StandInRecordsTheInstallerCommand) {
  temp_dir dir;
  test_key key;
  site s;
  s.download = "setup";
  s.publish("1.0.0", key.sign(s.download));
  service svc(s.service_options(key, dir.path()));
  ASSERT_TRUE(svc.check());
  auto done = svc.download_and_install("1.0.0", [](const shell::json &) {});
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ(done.value(), platform::installer_outcome::recorded);
  std::ifstream in(dir / "installer-runs.jsonl");
  std::string line;
  std::getline(in, line);
  auto run = shell::json::parse(line);
  EXPECT_NE(run["program"].get<std::string>().find("quillfern-1.0.0-setup.exe"), std::string::npos);
  EXPECT_EQ(run["args"], shell::json::array({"/P", "/UPDATE"}));
}
