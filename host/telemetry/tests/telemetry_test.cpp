/*
 * Checks the state file's format and the switch's behaviour over starts, captures and failures.
 * rig wires a service to a loopback server, a temporary folder and a clock the test can move; its
 * spawn starts a thread per send. Tests act on the service, then read bodies or names, which join
 * those threads before looking at the requests. The counts add up over a test, so later checks
 * include earlier events.
 */
#include "telemetry/events.hpp"
#include "telemetry/telemetry.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "net/tests/loopback_server.hpp"
#include "platform/tests/temp_dir.hpp"

using namespace quillfern;
using namespace std::chrono_literals;
using telemetry::body_json;
using telemetry::state;

namespace {

// A service whose sends run on their own thread and whose days can be set.
struct rig {
  quillfern::testing::temp_dir tmp;
  quillfern::testing::loopback_server server;
  // One hour into day 20000: 1728003600 / 86400 gives 20000, and adding 86400 moves to the same
  // hour of day 20001.
  std::int64_t clock = 20000 * 86400 + 3600;
  std::vector<std::thread> jobs;
  std::unique_ptr<telemetry::service> svc;

  // A given dir replaces the default app folder under tmp; use_dir=false leaves data_dir empty, so
  // the service keeps its state in memory alone. file and write_file mean the default folder in
  // either case.
  explicit rig(std::optional<std::filesystem::path> dir = std::nullopt, bool use_dir = true) {
    telemetry::options o;
    if (use_dir)
      o.data_dir = dir ? *dir : std::filesystem::path(tmp.path()) / "app";
    o.analytics_host = server.base();
    o.project_key = "qfk_test";
    o.app_version = "0.2.1";
    o.spawn = [this](std::function<void()> job) { jobs.emplace_back(std::move(job)); };
    // Reads the member at each call, so a test moves the day by changing clock. The captured this
    // also means a rig must not be moved.
    o.now = [this] { return clock; };
    svc = std::make_unique<telemetry::service>(o);
  }
  ~rig() { settle(); }
  void settle() {
    for (auto &j : jobs)
      j.join();
    jobs.clear();
  }
  std::filesystem::path file() const {
    return std::filesystem::path(tmp.path()) / "app" / "telemetry.json";
  }
  std::string file_text() const { return quillfern::testing::read_all(file().string()); }
  void write_file(const std::string &text) {
    // An ofstream creates no folders, so the parent is made first. The temporary stream closes at
    // the end of its statement, which gets the text written before the service reads it.
    std::filesystem::create_directories(file().parent_path());
    std::ofstream(file()) << text;
  }
  /// Bodies received so far, after all sends ended.
  std::vector<body_json> bodies() {
    settle();
    std::vector<body_json> out;
    for (const auto &r : server.requests())
      out.push_back(body_json::parse(r.body));
    return out;
  }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto &b : bodies())
      out.push_back(b["event"]);
    // Threads finish in any order, so names are sorted to compare with fixed lists.
    std::sort(out.begin(), out.end());
    return out;
  }
};

shell::json status(bool on, bool seen, bool existing) {
  return {{"available", true}, {"on", on}, {"notice_seen", seen}, {"existing", existing}};
}

} // namespace

TEST(telemetry_state, writes_pretty_json_with_all_keys) {
  state s;
  s.id = "0b6f3c1e-7d2a-4f6b-9c1d-2e3f4a5b6c7d";
  s.opened_on = 20000;
  EXPECT_EQ(telemetry::serialise_state(s),
            "{\n  \"id\": \"0b6f3c1e-7d2a-4f6b-9c1d-2e3f4a5b6c7d\",\n  \"on\": true,\n"
            "  \"notice_seen\": false,\n  \"existing\": false,\n  \"opened_on\": 20000\n}");
  EXPECT_EQ(telemetry::serialise_state(state{}),
            "{\n  \"id\": null,\n  \"on\": true,\n  \"notice_seen\": false,\n"
            "  \"existing\": false,\n  \"opened_on\": null\n}");
}

struct parse_case {
  const char *text;
  std::optional<state> want;
};

TEST(telemetry_state, reads_leniently_and_refuses_bad_files) {
  state only_off;
  only_off.on = false;
  state full;
  full.id = "x";
  full.notice_seen = true;
  full.existing = true;
  full.opened_on = 5;
  // Absent and null both give the default, while a wrong type in one field refuses the whole text.
  // A second "on" is refused even though both values are booleans, and -1 and 1.5 are not day
  // numbers.
  const parse_case cases[] = {
      {R"({"on": false})", only_off},
      {R"({})", state{}},
      {R"({"id":"x","on":true,"notice_seen":true,"existing":true,"opened_on":5,"extra":[1]})",
       full},
      {R"({"id": null, "opened_on": null})", state{}},
      {R"({"on": "no"})", std::nullopt},
      {R"({"id": 3})", std::nullopt},
      {R"({"opened_on": -1})", std::nullopt},
      {R"({"opened_on": 1.5})", std::nullopt},
      {R"({"on": true, "on": false})", std::nullopt},
      {R"([true])", std::nullopt},
      {R"({"on": tru)", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto &c : cases)
    EXPECT_EQ(telemetry::parse_state(c.text), c.want) << c.text;
}

TEST(telemetry_state, day_numbers_and_ids) {
  EXPECT_EQ(telemetry::day_number(-5), 0u);
  EXPECT_EQ(telemetry::day_number(86399), 0u);
  EXPECT_EQ(telemetry::day_number(86400), 1u);
  std::string id = telemetry::new_installation_id();
  EXPECT_TRUE(std::regex_match(
      id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << id;
  EXPECT_NE(id, telemetry::new_installation_id());
}

TEST(telemetry, fresh_install_starts_on_and_sends_app_opened) {
  rig r;
  EXPECT_EQ(r.svc->telemetry_start(false), status(true, false, false));
  auto bodies = r.bodies();
  ASSERT_EQ(bodies.size(), 1u);
  const auto &b = bodies[0];
  EXPECT_EQ(b["event"], "app_opened");
  EXPECT_EQ(b["api_key"], "qfk_test");
  EXPECT_EQ(b["properties"]["app_version"], "0.2.1");
  EXPECT_EQ(r.server.requests()[0].target, "/capture/");
  // Keys go out in ascending order.
  EXPECT_EQ(r.server.requests()[0].body.rfind(R"({"api_key":)", 0), 0u);
  auto saved = telemetry::parse_state(r.file_text());
  ASSERT_TRUE(saved);
  EXPECT_TRUE(saved->on);
  EXPECT_FALSE(saved->notice_seen);
  EXPECT_EQ(saved->opened_on, std::optional<std::uint64_t>(20000));
  ASSERT_TRUE(saved->id);
  EXPECT_EQ(b["distinct_id"], *saved->id);
}

TEST(telemetry, older_install_starts_off_and_sends_nothing) {
  rig r;
  EXPECT_EQ(r.svc->telemetry_start(true), status(false, false, true));
  EXPECT_TRUE(r.bodies().empty());
  auto saved = telemetry::parse_state(r.file_text());
  ASSERT_TRUE(saved);
  EXPECT_FALSE(saved->on);
  // With on false, telemetry_start does not reach capture, the place where ids are made.
  EXPECT_FALSE(saved->id);
  // A later start keeps the stored flag, whatever the argument says.
  EXPECT_EQ(r.svc->telemetry_start(false), status(false, false, true));
  EXPECT_TRUE(r.bodies().empty());
}

TEST(telemetry, app_opened_once_per_utc_day) {
  rig r;
  r.svc->telemetry_start(false);
  // opened_on already holds 20000, so this start sends nothing; the one after the clock moves sees
  // 20001 and sends again.
  r.svc->telemetry_start(false);
  EXPECT_EQ(r.bodies().size(), 1u);
  r.clock += 86400;
  r.svc->telemetry_start(false);
  EXPECT_EQ(r.bodies().size(), 2u);
}

TEST(telemetry, switching_off_sends_deletion_with_the_old_id_then_nothing) {
  rig r;
  r.svc->telemetry_start(false);
  // Read before switching off, which erases it from the file.
  std::string id = *telemetry::parse_state(r.file_text())->id;
  EXPECT_EQ(r.svc->set_telemetry(false), status(false, true, false));
  auto bodies = r.bodies();
  ASSERT_EQ(bodies.size(), 2u);
  // Arrival order is open; sorted by name, app_opened comes before deletion_requested, hence index
  // 1 below.
  std::sort(bodies.begin(), bodies.end(),
            [](const body_json &a, const body_json &b) { return a["event"] < b["event"]; });
  EXPECT_EQ(bodies[1]["event"], "deletion_requested");
  EXPECT_EQ(bodies[1]["distinct_id"], id);
  // These are app_version, os and arch: the request adds no properties of its own.
  EXPECT_EQ(bodies[1]["properties"].size(), 3u);
  auto saved = telemetry::parse_state(r.file_text());
  EXPECT_FALSE(saved->id);
  // Off: captures rewrite the file unchanged and send nothing.
  std::string before = r.file_text();
  r.svc->capture("document_opened", body_json::object());
  EXPECT_EQ(r.file_text(), before);
  r.svc->set_telemetry(false); // no id: nothing
  r.svc->set_telemetry(true);  // switching on sends nothing by itself
  EXPECT_EQ(r.bodies().size(), 2u);
  // A fresh id after switching on again.
  r.svc->capture("document_opened", body_json::object());
  bodies = r.bodies();
  // Two earlier events plus the new one, whose id differs because switching off reset the old one
  // and capture made another.
  ASSERT_EQ(bodies.size(), 3u);
  for (const auto &b : bodies)
    if (b["event"] == "document_opened")
      EXPECT_NE(b["distinct_id"], id);
}

TEST(telemetry, dismiss_marks_the_notice_seen) {
  rig r;
  r.svc->telemetry_start(true);
  EXPECT_EQ(r.svc->dismiss_notice(), status(false, true, true));
  EXPECT_TRUE(telemetry::parse_state(r.file_text())->notice_seen);
}

TEST(telemetry, a_file_with_only_on_false_is_rewritten_whole) {
  rig r;
  r.write_file(R"({"on": false})");
  // The argument false would mean on for a fresh install, but the file parses, with missing keys
  // at their defaults, so its off wins.
  EXPECT_EQ(r.svc->telemetry_start(false), status(false, false, false));
  // While off, no id is made and opened_on stays null, so the file equals a default state with on
  // cleared.
  EXPECT_EQ(r.file_text(), telemetry::serialise_state([] {
              state s;
              s.on = false;
              return s;
            }()));
}

TEST(telemetry, a_corrupt_file_counts_as_a_fresh_install) {
  rig r;
  r.write_file("{not json");
  // parse_state refuses the text and nothing is in memory yet, so the argument decides: false
  // gives on.
  EXPECT_EQ(r.svc->telemetry_start(false), status(true, false, false));
  EXPECT_EQ(r.names(), std::vector<std::string>{"app_opened"});
  EXPECT_TRUE(telemetry::parse_state(r.file_text()));
}

TEST(telemetry, off_holds_for_the_run_when_the_file_cannot_be_written) {
  quillfern::testing::temp_dir tmp;
  // A plain file where the application folder should be: nothing can be
  // created or written below it.
  auto blocked = std::filesystem::path(tmp.path()) / "blocked";
  std::ofstream(blocked) << "x";
  rig r(blocked / "app");
  // From here each step finds the previous one's state in memory, since no file can be read.
  // existing=true starts it off; switching on then lets one event through.
  EXPECT_EQ(r.svc->telemetry_start(true), status(false, false, true));
  r.svc->capture("document_opened", body_json::object());
  r.svc->set_telemetry(true);
  r.svc->capture("document_opened", body_json::object());
  r.svc->set_telemetry(false);
  r.svc->capture("document_opened", body_json::object());
  telemetry::track(*r.svc, telemetry::document_opened{"pdf", "pdf", 10});
  auto names = r.names();
  // One event while on, the deletion request; none after the switch went off.
  EXPECT_EQ(names, (std::vector<std::string>{"deletion_requested", "document_opened"}));
}

TEST(telemetry, off_holds_without_an_application_folder) {
  rig r(std::nullopt, false);
  // Without data_dir, state_path is empty and neither reading nor writing is tried. The id made
  // for app_opened is kept in memory and goes into the deletion request.
  EXPECT_EQ(r.svc->telemetry_start(false), status(true, false, false));
  r.svc->set_telemetry(false);
  r.svc->capture("document_opened", body_json::object());
  EXPECT_EQ(r.names(), (std::vector<std::string>{"app_opened", "deletion_requested"}));
}

TEST(telemetry, the_pending_crash_step_runs_on_every_start) {
  rig r;
  int runs = 0;
  r.svc->set_pending_crash_step([&] { ++runs; });
  // Starting with true leaves statistics off, which shows that the step does not depend on the
  // switch.
  r.svc->telemetry_start(true);
  r.svc->telemetry_start(true);
  EXPECT_EQ(runs, 2);
}

TEST(telemetry, an_unreachable_service_is_ignored) {
  quillfern::testing::temp_dir tmp;
  telemetry::options o;
  o.data_dir = std::filesystem::path(tmp.path());
  o.analytics_host = "http://127.0.0.1:9"; // nothing listens
  std::vector<std::thread> jobs;
  o.spawn = [&](std::function<void()> job) { jobs.emplace_back(std::move(job)); };
  telemetry::service svc(o);
  EXPECT_EQ(svc.telemetry_start(false), status(true, false, false));
  // An exception leaving a job would end the program, so getting through these joins also shows
  // that the failed post throws nothing.
  for (auto &j : jobs)
    j.join();
}
