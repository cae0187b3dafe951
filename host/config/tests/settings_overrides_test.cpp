/*
 * Checks that a settings file named by QUILLFERN_SETTINGS changes the result of load_settings only
 * when overrides are allowed. One test loads a baseline with the variable unset, then compares
 * both modes key by key against a file that changes the values. The other names a file that was
 * never created, so that reading it shows up as an exception.
 */
#include "config/config.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "testing/env.hpp"

using namespace quillfern::config;
using quillfern::shell::json;

namespace {

std::filesystem::path scratch_file(const char *stem) {
  return std::filesystem::temp_directory_path() /
         (stem + std::to_string(std::random_device()()) + ".json");
}

} // namespace

TEST(settings_overrides, a_release_build_keeps_every_built_in_setting) {
  quillfern::testing::env_guard none("QUILLFERN_SETTINGS", std::nullopt);
  const json built_in = load_settings(overrides::refused);
  const json every_key_changed = {
      {"site_base", "http://127.0.0.1:5070"},
      {"analytics_eu", "http://127.0.0.1:5071"},
      {"analytics_us", "http://127.0.0.1:5072"},
      {"analytics_key", "qfk_other"},
      {"update_endpoint", "http://127.0.0.1:5073/manifest.json"},
      {"update_pubkey", "dW50cnVzdGVkIGNvbW1lbnQ6IG90aGVyIGtleQo="},
      {"support_email", "other@example.test"},
      {"authors", "Someone else"},
  };
  auto file = scratch_file("qf-overrides-");
  std::ofstream(file) << every_key_changed.dump();
  quillfern::testing::env_guard set("QUILLFERN_SETTINGS", file.string());

  // Test builds take each member; a release build none of them.
  const json allowed = load_settings(overrides::allowed);
  const json refused = load_settings(overrides::refused);
  // The third check gives the second its force: if a changed value happened to equal the built-in
  // one, the refused load would match the baseline even with the file applied.
  for (const auto &[key, value] : every_key_changed.items()) {
    EXPECT_EQ(allowed.at(key), value) << key;
    EXPECT_EQ(refused.at(key), built_in.at(key)) << key;
    EXPECT_NE(refused.at(key), value) << key;
  }
  std::filesystem::remove(file);
}

TEST(settings_overrides, a_release_build_does_not_read_the_file) {
  auto missing = scratch_file("qf-missing-");
  quillfern::testing::env_guard set("QUILLFERN_SETTINGS", missing.string());
  // This throw proves that the path fails once it is read, so the quiet load below means the file
  // was not opened.
  EXPECT_THROW(load_settings(overrides::allowed), std::runtime_error);
  EXPECT_NO_THROW(load_settings(overrides::refused));
}
