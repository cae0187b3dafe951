#include <gtest/gtest.h>
#include <sodium.h>

#include <cstring>

#include "shell/app_shell.hpp"
#include "update/minisign.hpp"
#include "update/tests/update_fixtures.hpp"
#include "update/update_commands.hpp"
#include "update/updater.hpp"

using namespace quillfern;
using namespace quillfern::update;
using namespace quillfern::update::testing;

TEST(Minisign, OnlyTheGenuineSignatureInstalls) {
  test_key key, other;
  std::string data = "installer bytes \x01\x02";
  std::string good = key.sign(data);
  std::string flipped = data;
  flipped[3] ^= 1;
  std::string tampered = replace_line(good, 2, "trusted comment: timestamp:2\tfile:setup.exe");
  struct row {
    const char *what;
    std::string data, sig, pub;
    bool ok;
  };
  std::vector<row> rows = {
      {"good, prehashed", data, good, key.public_text(), true},
      {"good, legacy", data, key.sign(data, false), key.public_text(), true},
      {"good, base64 key", data, good, b64(key.public_text()), true},
      {"flipped byte", flipped, good, key.public_text(), false},
      {"other key id", data, good, other.public_text(), false},
      {"signed by other key", data, other.sign(data), key.public_text(), false},
      {"tampered trusted comment", data, tampered, key.public_text(), false},
      {"garbage signature", data, "nonsense", key.public_text(), false},
  };
  for (const auto &r : rows)
    EXPECT_EQ(verify_minisign(r.data, r.sig, r.pub).ok(), r.ok) << r.what;
}

TEST(Minisign, SameKeyIdButOtherKeyIsRefused) {
  test_key key, impostor;
  std::memcpy(impostor.id, key.id, 8);
  auto got = verify_minisign("x", impostor.sign("x"), key.public_text());
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "The update's signature does not match the download.");
}

TEST(Versions, Compare) {
  struct row {
    const char *a, *b;
    int cmp;
  };
  for (auto r : std::vector<row>{{"0.2.1", "0.2.1", 0},
                                  {"0.3.0", "0.2.1", 1},
                                  {"0.10.0", "0.9.9", 1},
                                  {"v1.0.0", "1.0.0", 0},
                                  {"1.0.0-beta.2", "1.0.0", -1},
                                  {"1.0.0-beta.2", "1.0.0-beta.10", -1},
                                  {"1.0.0+build5", "1.0.0", 0}})
    EXPECT_EQ(compare_versions(r.a, r.b), r.cmp) << r.a << " " << r.b;
  EXPECT_FALSE(compare_versions("1.0", "1.0.0"));
}

TEST(Manifest, RefusesPlainHttpOffTheLoopback) {
  shell::json m = {{"version", "1.0.0"},
                   {"platforms", {{"linux-x86_64", {{"url", "http://example.com/x"}, {"signature", "s"}}}}}};
  EXPECT_FALSE(read_manifest(m, "linux-x86_64"));
  m["platforms"]["linux-x86_64"]["url"] = "https://example.com/x";
  EXPECT_TRUE(read_manifest(m, "linux-x86_64"));
  EXPECT_FALSE(read_manifest(m, "windows-x86_64"));
}

TEST(Updater, ChecksDownloadsVerifiesAndInstalls) {
  temp_dir dir;
  test_key key;
  site s;
  s.download = std::string(200000, 'z');
  s.publish("0.3.0", key.sign(s.download));
  recorded_install installs;
  service svc(s.service_options(key, dir.path(), installs.step()));
  auto found = svc.check();
  ASSERT_TRUE(found) << found.error();
  ASSERT_TRUE(found.value());
  EXPECT_EQ(found.value()->version, "0.3.0");
  EXPECT_EQ(found.value()->notes, "Faster.");

  std::vector<std::string> events;
  std::uint64_t total = 0, sum = 0;
  auto done = svc.download_and_install("0.3.0", [&](const shell::json &e) {
    events.push_back(e["event"]);
    if (e["event"] == "Started")
      total = e["data"]["contentLength"].get<std::uint64_t>();
    if (e["event"] == "Progress")
      sum += e["data"]["chunkLength"].get<std::uint64_t>();
  });
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ(events.front(), "Started");
  EXPECT_EQ(events.back(), "Finished");
  EXPECT_EQ(total, s.download.size());
  EXPECT_EQ(sum, s.download.size());
  ASSERT_EQ(installs.files.size(), 1u);
  EXPECT_EQ(installs.files[0], s.download);
  EXPECT_EQ(installs.args[0], (std::vector<std::string>{"/P", "/UPDATE"}));
}

TEST(Updater, InstallerArgumentsFollowTheInstallMode) {
  struct row {
    const char *mode;
    std::vector<std::string> args;
  };
  for (const auto &r : std::vector<row>{{"passive", {"/P", "/UPDATE"}},
                                        {"quiet", {"/S", "/UPDATE"}}})
    EXPECT_EQ(installer_args(r.mode), r.args) << r.mode;
}

TEST(Updater, BadSignatureNeverReachesTheInstaller) {
  temp_dir dir;
  test_key key;
  site s;
  s.download = "real installer";
  s.publish("0.3.0", key.sign("another file"));
  recorded_install installs;
  service svc(s.service_options(key, dir.path(), installs.step()));
  ASSERT_TRUE(svc.check());
  auto done = svc.download_and_install("0.3.0", [](const shell::json &) {});
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error(), "The update's signature does not match the download.");
  EXPECT_TRUE(installs.files.empty());
}

TEST(Updater, NothingNewerMeansNoUpdate) {
  temp_dir dir;
  test_key key;
  site s;
  s.download = "x";
  recorded_install installs;
  for (const char *v : {"0.2.1", "0.2.0", "0.2.1-rc.1"}) {
    s.publish(v, key.sign("x"));
    service svc(s.service_options(key, dir.path(), installs.step()));
    auto found = svc.check();
    ASSERT_TRUE(found) << v;
    EXPECT_FALSE(found.value()) << v;
    EXPECT_FALSE(svc.download_and_install(v, [](const shell::json &) {})) << v;
  }
  EXPECT_TRUE(installs.files.empty());
  s.manifest_status = 500;
  service svc(s.service_options(key, dir.path()));
  EXPECT_FALSE(svc.check());
}

namespace {

/// Runs what is posted to the main thread when asked; records the exit.
struct fake_shell final : shell::app_shell {
  std::vector<std::function<void()>> posted;
  std::optional<int> exit_code;
  result<void> create_window(const shell::window_spec &) override { return {}; }
  bool has_window(std::string_view) const override { return true; }
  void emit(std::string_view, const shell::json &) override {}
  bool emit_to(std::string_view, std::string_view, const shell::json &) override { return true; }
  void request_exit(int code) override { exit_code = code; }
  void post_to_main(std::function<void()> fn) override { posted.push_back(std::move(fn)); }
  void run_posted() {
    for (std::size_t i = 0; i < posted.size(); ++i)
      posted[i]();
  }
};

} // namespace

TEST(UpdaterCommand, QuitsOnlyWhenTheInstallerStarted) {
  using platform::installer_outcome;
  for (auto outcome : {installer_outcome::started, installer_outcome::recorded}) {
    temp_dir dir;
    test_key key;
    site s;
    s.download = "setup";
    s.publish("1.0.0", key.sign(s.download));
    recorded_install installs;
    installs.outcome = outcome;
    auto svc = std::make_shared<service>(s.service_options(key, dir.path(), installs.step()));
    ASSERT_TRUE(svc->check());
    auto handler = make_updater_handler(svc, "0.2.1", [](std::function<void()> job) { job(); });
    fake_shell app;
    shell::request req;
    req.name = "plugin:updater|download_and_install";
    req.body = shell::json{{"version", "1.0.0"}};
    req.shell = &app;
    req.window_label = "main";
    std::vector<shell::reply> answers;
    handler(req, [&](shell::reply r) { answers.push_back(std::move(r)); });
    ASSERT_TRUE(answers.empty()) << "answered off the main thread";
    app.run_posted();
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers[0]) << answers[0].error();
    EXPECT_EQ(answers[0].value(), shell::json(nullptr));
    EXPECT_EQ(installs.files, std::vector<std::string>{"setup"});
    if (outcome == installer_outcome::started)
      EXPECT_EQ(app.exit_code, 0);
    else
      EXPECT_EQ(app.exit_code, std::nullopt);
  }
}
