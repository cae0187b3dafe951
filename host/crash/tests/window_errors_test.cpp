/*
 * Drives the report_window_error command end to end: a rig posts through a real telemetry service
 * to a loopback server, and the tests read back the properties that arrived. Reports go in through
 * report(), the service's sending jobs run on threads the rig collects, and sent() joins those
 * threads before it looks at the requests. Each test builds its own rig, so no remembered errors
 * carry over between tests.
 */
#include "crash/window_errors.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "net/tests/loopback_server.hpp"
#include "platform/tests/temp_dir.hpp"

using namespace quillfern;
using telemetry::body_json;

namespace {

// The registered command keeps references to *svc and seen, so the rig must stay where it was
// built. The destructor joins the jobs in its body, before any member is destroyed, so no job
// outlives the service or the server.
struct rig {
  quillfern::testing::temp_dir tmp;
  quillfern::testing::loopback_server server;
  std::vector<std::thread> jobs;
  std::unique_ptr<telemetry::service> svc;
  crash::reported_errors seen;
  shell::command_table table;
  rig() {
    telemetry::options o;
    o.data_dir = std::filesystem::path(tmp.path());
    o.analytics_host = server.base();
    // Threads are kept instead of detached; without that, sent() could count requests before they
    // arrive.
    o.spawn = [this](std::function<void()> job) { jobs.emplace_back(std::move(job)); };
    svc = std::make_unique<telemetry::service>(o);
    crash::register_window_error_command(table, *svc, seen);
  }
  ~rig() { settle(); }
  void settle() {
    for (auto &j : jobs)
      j.join();
    // Emptying the list lets settle() run again from the destructor after sent() has called it;
    // joining a finished thread twice would throw.
    jobs.clear();
  }
  shell::json report(shell::json error) {
    shell::request req;
    req.name = "report_window_error";
    req.body = shell::json{{"error", std::move(error)}};
    return table.find("report_window_error")->fn(req);
  }
  std::vector<body_json> sent() {
    settle();
    std::vector<body_json> out;
    for (const auto &r : server.requests())
      out.push_back(body_json::parse(r.body)["properties"]);
    return out;
  }
};

shell::json error(std::string message, shell::json frames = shell::json::array(),
                  std::string source = "error") {
  return {{"source", source}, {"name", "TypeError"}, {"message", message}, {"frames", frames}};
}

} // namespace

TEST(window_errors, repeats_are_reported_once_and_ten_at_most) {
  rig r;
  EXPECT_EQ(r.report(error("same")), nullptr);
  EXPECT_EQ(r.report(error("same")), nullptr);
  r.report(error("same", {{{"function", "f"}}})); // other frames: another report
  // Two reports are already admitted, so e0 to e7 fill the ten places and e8 is refused.
  for (int i = 0; i < 9; ++i)
    r.report(error("e" + std::to_string(i)));
  r.report(error("same"));
  EXPECT_EQ(r.sent().size(), 10u);
}

TEST(window_errors, builds_the_exception_event) {
  rig r;
  shell::json frames = shell::json::array();
  // The number and the text are not objects and are dropped before the limit applies. Of the 80
  // objects left, the last 60 stay, so the first kept frame is f20 and the last is f79.
  frames.push_back(7);
  frames.push_back("text");
  for (int i = 0; i < 80; ++i)
    frames.push_back({{"function", "f" + std::to_string(i)},
                      {"filename", "app://localhost/assets/a.js"},
                      {"lineno", i},
                      {"in_app", true},
                      {"extra", 1}});
  // The blank name must fall back to "Error", and trimming must remove the stack's leading line
  // breaks and spaces but keep the indentation of its second line.
  shell::json e = {{"source", "render"},
                   {"name", "   "},
                   {"message", "bad C:\\Users\\someone\\x\\y.pdf"},
                   {"frames", frames},
                   {"component_stack", "\n\n    at Pane\n    at Main"}};
  r.report(e);
  auto sent = r.sent();
  ASSERT_EQ(sent.size(), 1u);
  const auto &p = sent[0];
  EXPECT_EQ(p["$exception_level"], "fatal");
  EXPECT_EQ(p["source"], "window_render");
  EXPECT_EQ(p["component_stack"], "at Pane\n    at Main");
  EXPECT_EQ(p["dev_build"], false);
  const auto &ex = p["$exception_list"][0];
  EXPECT_EQ(ex["type"], "Error");
  EXPECT_EQ(ex["value"], "bad <path>");
  EXPECT_EQ(ex["mechanism"], body_json({{"handled", false}, {"synthetic", false}}));
  const auto &kept = ex["stacktrace"]["frames"];
  ASSERT_EQ(kept.size(), 60u);
  EXPECT_EQ(kept[0]["function"], "f20");
  EXPECT_FALSE(kept[0].contains("extra"));
  EXPECT_EQ(kept[59]["lineno"], 79);
}

// "Render" with a capital is not "render", so it stays at "error". The second record leaves out
// frames and component_stack, which an object may do.
TEST(window_errors, level_follows_the_exact_source) {
  rig r;
  r.report(error("a", shell::json::array(), "Render"));
  r.report({{"source", "unhandledrejection"}, {"name", "Error"}, {"message", "b"}});
  auto sent = r.sent();
  ASSERT_EQ(sent.size(), 2u);
  for (const auto &p : sent) {
    EXPECT_EQ(p["$exception_level"], "error");
    EXPECT_TRUE(p["component_stack"].is_null());
  }
}

TEST(window_errors, reads_a_list_of_five_and_refuses_bad_records) {
  // The list form is positional: source, name, message, frames, component stack.
  auto e = crash::read_window_error(
      shell::json::parse(R"(["error","Error","m",[],null])"));
  EXPECT_EQ(e.message, "m");
  rig r;
  const std::pair<const char *, const char *> refused[] = {
      {R"({"source":"error","name":"E"})", "missing field `message`"},
      {R"({"source":"error","name":"E","message":3})",
       "invalid type: integer `3`, expected a string"},
      {R"({"source":"error","name":"E","message":"m","frames":{}})",
       "invalid type: map, expected a sequence"},
  };
  for (const auto &[text, reason] : refused) {
    try {
      r.report(shell::json::parse(text));
      // Reached only if the command accepted the record; a refusal jumps to the handler below.
      ADD_FAILURE() << text;
    } catch (const shell::command_error &err) {
      EXPECT_EQ(std::string(err.what()),
                std::string("invalid args `error` for command `report_window_error`: ") + reason);
    }
  }
  // A refused record throws before anything is captured, so the server sees no request.
  EXPECT_TRUE(r.sent().empty());
}
