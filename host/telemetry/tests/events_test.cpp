/*
 * Checks how interface events are narrowed to fixed words and what finally reaches the server. The
 * first tests run the reducing functions and read_event against tables of inputs. The later ones
 * drive track, directly or through its command, with a real service whose posts go to a loopback
 * server. sent_events collects the sending threads, and by_name joins them before it looks at the
 * bodies.
 */
#include "telemetry/events.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "net/tests/loopback_server.hpp"
#include "platform/tests/temp_dir.hpp"

using namespace quillfern;
using telemetry::body_json;

TEST(usage_events, viewer_kinds) {
  // Matching is exact: PDF in capitals and a leading space both give other. A missing viewer gives
  // none, an empty one other.
  const std::pair<std::optional<std::string>, const char *> cases[] = {
      {std::nullopt, "none"}, {"pdf", "pdf"},   {"PDF", "other"},
      {"", "other"},          {" pdf", "other"}, {"word", "word"},
      {"fb2", "fb2"},         {"mdx", "other"},
  };
  for (const auto &[viewer, want] : cases)
    EXPECT_EQ(telemetry::kind_name(viewer), want) << viewer.value_or("<null>");
}

TEST(usage_events, extensions) {
  // Unlike viewer kinds, extensions are trimmed and compared without case, so PDF between spaces
  // gives pdf. A leading dot is not removed, and blank text counts as none.
  const std::pair<const char *, const char *> cases[] = {
      {"pdf", "pdf"},   {" PDF ", "pdf"}, {"", "none"},      {"  ", "none"},
      {"mdx", "other"}, {".pdf", "other"}, {"EXCALIDRAW", "excalidraw"},
      {"db", "other"},  {"3fr", "other"}, {"sqlite3", "sqlite3"}, {"ÄPDF", "other"},
  };
  for (const auto &[ext, want] : cases)
    EXPECT_EQ(telemetry::ext_name(ext), want) << ext;
}

TEST(usage_events, size_buckets) {
  // Limits are decimal and belong to the larger bucket: 999999 is still below 1MB, 1000000 already
  // 1-10MB.
  const std::pair<std::uint64_t, const char *> cases[] = {
      {0, "<1MB"},           {999999, "<1MB"},          {1000000, "1-10MB"},
      {9999999, "1-10MB"},   {10000000, "10-100MB"},    {999999999, "100MB-1GB"},
      {1000000000, ">1GB"},  {UINT64_MAX, ">1GB"},
  };
  for (const auto &[size, want] : cases)
    EXPECT_EQ(telemetry::size_bucket(size), want) << size;
}

TEST(usage_events, error_classes) {
  // Some texts fit two classes and fix which one wins: damaged with a password is encrypted, out
  // of memory with damaged is too_big. Others guard against loose matching: os error 50 must not
  // count as 5, nor "Not applicable" as "not a".
  const std::pair<const char *, const char *> cases[] = {
      {"This file is too large to show.", "too_big"},
      {"Could not open the file. Permission denied (os error 13)", "permission"},
      {"Could not open the file. No such file or directory (os error 2)", "file_missing"},
      {"Could not open the file. The system cannot find the path (os error 3)", "other"},
      {"Access is denied. (os error 5)", "permission"},
      {"x (os error 50)", "other"},
      {"The file is damaged and needs a PASSWORD", "encrypted"},
      {"This workbook has no sheets.", "empty"},
      {"This is not a PDF file.", "invalid_file"},
      {"Not applicable here", "other"},
      {"This file does not look like text.", "invalid_file"},
      {"The picture could not be read.", "load_failed"},
      {"", "other"},
      {"ENTRY NOT IN THE ARCHIVE", "file_missing"},
      {"out of memory, then damaged", "too_big"},
  };
  for (const auto &[text, want] : cases)
    EXPECT_EQ(telemetry::error_class(text), want) << text;
}

TEST(usage_events, error_detail_is_scrubbed_and_cut) {
  // Outer blanks and the line break go, and the known path becomes a placeholder, while the full
  // stop behind it stays.
  EXPECT_EQ(telemetry::error_detail("  Could not read C:\\d\\report.pdf.\n",
                                    std::string("C:\\d\\report.pdf")),
            "Could not read <path>.");
  std::string long_text(1000, 'd');
  EXPECT_EQ(telemetry::error_detail(long_text, std::nullopt).size(), 300u);
  EXPECT_EQ(telemetry::error_detail("", std::nullopt), "");
}

struct refused_case {
  const char *json;
  const char *reason;
};

TEST(usage_events, reads_events_and_names_the_reason_for_refusals) {
  auto opened = telemetry::read_event(shell::json::parse(
      R"({"event":"document_opened","ext":"pdf","size":12,"note":"ignored"})"));
  ASSERT_TRUE(std::holds_alternative<telemetry::document_opened>(opened));
  EXPECT_FALSE(std::get<telemetry::document_opened>(opened).viewer);
  const refused_case cases[] = {
      {R"({"event":"document_opened","ext":"pdf"})", "missing field `size`"},
      {R"({"ext":"pdf"})", "missing field `event`"},
      {R"({"event":"nope"})",
       "unknown variant `nope`, expected `document_opened` or `viewer_failed`"},
      {R"({"event":"document_opened","ext":"pdf","size":-1})",
       "invalid type: integer `-1`, expected u64"},
      {R"({"event":"viewer_failed","ext":"pdf"})", "missing field `error`"},
      {R"({"event":"viewer_failed","ext":"pdf","error":"x","path":5})",
       "invalid type: integer `5`, expected a string or null"},
  };
  for (const auto &c : cases) {
    try {
      telemetry::read_event(shell::json::parse(c.json));
      ADD_FAILURE() << c.json;
    } catch (const std::invalid_argument &e) {
      EXPECT_EQ(std::string(e.what()), c.reason) << c.json;
    }
  }
}

namespace {

// The order of members matters: the initialiser of svc calls server.base(), and the spawn lambda
// appends to jobs, so both are declared before svc. The lambda holds this, so the object must stay
// where it was built.
struct sent_events {
  quillfern::testing::temp_dir tmp;
  quillfern::testing::loopback_server server;
  std::vector<std::thread> jobs;
  // No test here calls telemetry_start. capture finds no stored state and uses the default one, in
  // which on is true, so events go out.
  telemetry::service svc{[this] {
    telemetry::options o;
    o.data_dir = std::filesystem::path(tmp.path());
    o.analytics_host = server.base();
    o.project_key = "qfk_test";
    o.app_version = "0.2.1";
    o.spawn = [this](std::function<void()> job) { jobs.emplace_back(std::move(job)); };
    return o;
  }()};
  // Destroying a joinable std::thread ends the program, and the posts need server alive, so
  // threads are joined before any member goes.
  ~sent_events() { settle(); }
  void settle() {
    for (auto &j : jobs)
      j.join();
    // Emptied because joining a thread twice throws, and settle runs again from the destructor.
    jobs.clear();
  }
  // Keyed by event name, since parallel posts may arrive in any order; two events of one name
  // would collapse into the later one.
  std::map<std::string, body_json> by_name() {
    settle();
    std::map<std::string, body_json> out;
    for (const auto &r : server.requests()) {
      auto b = body_json::parse(r.body);
      out[b["event"]] = b["properties"];
    }
    return out;
  }
};

shell::json call(shell::command_table &table, const char *name, shell::json args) {
  shell::request req;
  req.name = name;
  req.body = std::move(args);
  return table.find(name)->fn(req);
}

} // namespace

TEST(usage_events, a_viewer_failure_sends_an_exception_and_the_failure) {
  sent_events s;
  shell::command_table table;
  telemetry::register_telemetry_commands(table, s.svc);
  // The outer event is the argument's name, the inner one the kind of event. The command answers
  // with JSON null.
  EXPECT_EQ(call(table, "track",
                 {{"event",
                   {{"event", "viewer_failed"},
                    {"viewer", "pdf"},
                    {"ext", "PDF"},
                    {"error", "This is not a PDF file: /home/x/secret.pdf"},
                    {"path", "/home/x/secret.pdf"}}}}),
            nullptr);
  auto sent = s.by_name();
  // Must come first: indexing the map below would silently add a missing name.
  ASSERT_EQ(sent.size(), 2u);
  const auto &failed = sent["viewer_failed"];
  EXPECT_EQ(failed["viewer"], "pdf");
  EXPECT_EQ(failed["ext"], "pdf");
  EXPECT_EQ(failed["error"], "invalid_file");
  EXPECT_EQ(failed["error_detail"], "This is not a PDF file: <path>");
  const auto &ex = sent["$exception"];
  EXPECT_EQ(ex["$exception_level"], "error");
  EXPECT_EQ(ex["$exception_fingerprint"], "viewer:pdf:invalid_file");
  const auto &item = ex["$exception_list"][0];
  EXPECT_EQ(item["type"], "pdf invalid_file");
  EXPECT_EQ(item["value"], "This is not a PDF file: <path>");
  EXPECT_EQ(item["mechanism"], body_json({{"handled", true}, {"synthetic", true}}));
  const auto &frame = item["stacktrace"]["frames"][0];
  EXPECT_EQ(frame["function"], "pdf viewer");
  EXPECT_EQ(frame["filename"], "src/viewers/pdf");
  EXPECT_EQ(frame["in_app"], true);
  EXPECT_EQ(ex["error_detail"], failed["error_detail"]);
}

TEST(usage_events, an_empty_error_names_the_viewer_in_the_exception) {
  sent_events s;
  telemetry::track(s.svc, telemetry::viewer_failed{std::nullopt, "", "", std::nullopt});
  auto sent = s.by_name();
  // With no error text to show, the value is put together from viewer kind none and class other.
  EXPECT_EQ(sent["$exception"]["$exception_list"][0]["value"], "none viewer failed: other");
  EXPECT_EQ(sent["viewer_failed"]["error_detail"], "");
  EXPECT_EQ(sent["viewer_failed"]["ext"], "none");
}

TEST(usage_events, track_refuses_with_the_bridge_text_and_sends_nothing) {
  sent_events s;
  shell::command_table table;
  telemetry::register_telemetry_commands(table, s.svc);
  try {
    call(table, "track", {{"event", {{"event", "document_opened"}, {"ext", "pdf"}}}});
    FAIL();
  } catch (const shell::command_error &e) {
    // The reason from read_event stands behind a prefix that names the argument and the command.
    EXPECT_EQ(std::string(e.what()),
              "invalid args `event` for command `track`: missing field `size`");
  }
  EXPECT_TRUE(s.by_name().empty());
  call(table, "track",
       {{"event", {{"event", "document_opened"}, {"ext", "pdf"}, {"size", 2000000}}}});
  auto sent = s.by_name();
  // Equality over the whole object also rules out extra properties. The os value is taken from the
  // sent event, so the platform's name does not matter.
  EXPECT_EQ(sent["document_opened"], body_json({{"viewer", "none"},
                                                {"ext", "pdf"},
                                                {"size", "1-10MB"},
                                                {"app_version", "0.2.1"},
                                                {"os", sent["document_opened"]["os"]},
                                                {"arch", "x86_64"}}));
}
