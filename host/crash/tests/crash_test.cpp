/*
 * Tests the path of a crash record from trace text to the event that is sent. The trace tests feed
 * handwritten text to the parser, the frame selection and the path clean-up. The file tests cover
 * the JSON form and the rule that the first record stays. The send tests write a crash file, pass
 * it to a telemetry service bound to a loopback server and inspect the requests; the service sends
 * on threads that must be joined before results are read, which exceptions() does itself.
 */
#include "crash/crash.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "crash_sender.hpp"
#include "platform/tests/temp_dir.hpp"
#include "shell/fatal.hpp"
#include "testing/env.hpp"

using namespace quillfern;
using crash::parsed_frame;
using telemetry::body_json;
using quillfern::testing::sender;

namespace {

// Trace numbers start at from, name suffixes at 0: frame_lines(3, 100, "app::f") runs from "3:
// app::f0" to "102: app::f99", innermost first.
std::string frame_lines(int from, int count, const std::string &prefix) {
  std::string out;
  for (int i = 0; i < count; ++i)
    out += "  " + std::to_string(from + i) + ": " + prefix + std::to_string(i) + "\n";
  return out;
}

} // namespace

TEST(crash_trace, parses_frames_and_positions) {
  auto frames = crash::parse_backtrace("   0: app::start::h0123456789abcdef\n"
                                       "             at C:\\work\\app\\src\\main.src:10:5\n");
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].function, "app::start");
  EXPECT_EQ(frames[0].file, std::optional<std::string>("C:\\work\\app\\src\\main.src"));
  EXPECT_EQ(frames[0].line, 10u);
  EXPECT_EQ(frames[0].column, 5u);
  auto f = crash::build_crash_frame(frames[0]);
  // The path holds none of the known markers, so only its backslashes change.
  EXPECT_EQ(f["filename"], "C:/work/app/src/main.src");
  EXPECT_EQ(f["lineno"], 10);
  EXPECT_EQ(f["colno"], 5);
  EXPECT_EQ(f["in_app"], false);
}

struct trace_case {
  const char *name;
  std::string trace;
  std::vector<parsed_frame> want;
};

namespace quillfern::crash {
// Line and column count only when a file is set, because the parser gives them no meaning
// otherwise. It stands in the type's own namespace so that argument-dependent lookup finds it from
// inside GoogleTest.
bool operator==(const parsed_frame &a, const parsed_frame &b) {
  return a.function == b.function && a.file == b.file &&
         (!a.file || (a.line == b.line && a.column == b.column));
}
// GoogleTest calls this to print frames when a comparison fails; "-" marks a missing file.
void PrintTo(const parsed_frame &f, std::ostream *os) {
  *os << f.function << "@" << f.file.value_or("-") << ":" << f.line << ":" << f.column;
}
} // namespace quillfern::crash

TEST(crash_trace, parser_table) {
  // The hash rows surround the exact rule of 16 hexadecimal digits from both sides. The position
  // rows show that the latest "at" line decides, even when it is malformed and so leaves no
  // position.
  const trace_case cases[] = {
      {"hash of 15 digits stays", "0: a::b::h0123456789abcde\n", {{"a::b::h0123456789abcde", {}, 0, 0}}},
      {"hash of 17 digits stays", "0: a::b::h0123456789abcdef0\n", {{"a::b::h0123456789abcdef0", {}, 0, 0}}},
      {"non-hex hash stays", "0: a::b::h0123456789abcdeg\n", {{"a::b::h0123456789abcdeg", {}, 0, 0}}},
      {"upper-case hex goes", "0: a::b::h0123456789ABCDEF\n", {{"a::b", {}, 0, 0}}},
      {"no column: no position", "0: f\n   at C:\\x\\y.src:10\n", {{"f", {}, 0, 0}}},
      {"location before any frame", "   at a.src:1:2\n0: f\n", {{"f", {}, 0, 0}}},
      {"second location decides", "0: f\n at a.src:1:2\n at b.src:3:4\n", {{"f", "b.src", 3, 4}}},
      {"inlined name line replaces the position",
       "0: f\n at a.src:1:2\n      g\n at b.src:3:4\n1: h\n",
       {{"f", "b.src", 3, 4}, {"h", {}, 0, 0}}},
      {"bad numbers clear the position", "0: f\n at a.src:1:2\n at a.src:x:2\n", {{"f", {}, 0, 0}}},
      {"plus sign and CRLF", "0: f\r\n at a.src:+7:+8\r\n", {{"f", "a.src", 7, 8}}},
      {"drive colon stays in the file", "0: f\n at C:\\a.src:7:8\n", {{"f", "C:\\a.src", 7, 8}}},
      {"not a frame line", "x0: f\n0:f\n: g\n", {}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(crash::parse_backtrace(c.trace), c.want) << c.name;
}

TEST(crash_trace, keeps_the_sixty_frames_nearest_the_failure) {
  // The cut falls after frame 2, the outermost machinery frame, which leaves 100 frames. The 60
  // innermost, f0 to f59, are kept and then reversed, so f59 comes first and f0 last.
  std::string trace = "0: quillfern::crash::capture\n1: __cxxabiv1::__terminate(void (*)())\n"
                      "2: __cxa_throw\n" +
                      frame_lines(3, 100, "app::f");
  auto frames = crash::failure_frames(crash::parse_backtrace(trace));
  ASSERT_EQ(frames.size(), 60u);
  EXPECT_EQ(frames.back().function, "app::f0"); // the failing function last
  EXPECT_EQ(frames.front().function, "app::f59");

  // With neither machinery nor hook in the trace nothing is cut, and the frames are only reversed.
  auto whole = crash::failure_frames(crash::parse_backtrace(frame_lines(0, 5, "app::g")));
  ASSERT_EQ(whole.size(), 5u);
  EXPECT_EQ(whole.back().function, "app::g0");

  // No machinery name occurs here, so the fallback cuts after the hook's save frame and takes
  // frame 0 with it.
  auto after_hook = crash::failure_frames(crash::parse_backtrace(
      "0: x\n1: quillfern::crash::save(std::basic_string_view<char>)\n2: quillfern::run\n"));
  ASSERT_EQ(after_hook.size(), 1u);
  EXPECT_EQ(after_hook[0].function, "quillfern::run");
}

// The cases cover mixed separators with repeated "./", each of the three markers, and a path that
// is already relative and stays as it is.
TEST(crash_trace, clean_source_paths) {
  const std::pair<const char *, const char *> cases[] = {
      {".\\./src\\a.src", "src/a.src"},
      {"/build/machine/host/crash/crash.cpp", "host/crash/crash.cpp"},
      {"C:\\b\\_deps\\json-src\\x.hpp", "_deps/json-src/x.hpp"},
      {"/usr/include/c++/12/bits/stl_vector.h", "include/c++/12/bits/stl_vector.h"},
      {"host/lib/app.cpp", "host/lib/app.cpp"},
  };
  for (const auto &[in, want] : cases)
    EXPECT_EQ(crash::clean_source_path(in), want) << in;
}

TEST(crash_file, round_trips_and_refuses_bad_records) {
  crash::saved s{"boom", "host/a.cpp:1:2", std::nullopt, "0: f\n", "0.2.1", 1700000000};
  std::string text = crash::serialise_saved(s);
  // Compares the exact text, which pins the key order, the compact form and the explicit null for
  // an absent thread.
  EXPECT_EQ(text, R"({"message":"boom","location":"host/a.cpp:1:2","thread":null,)"
                  R"("backtrace":"0: f\n","app_version":"0.2.1","at":1700000000})");
  auto back = crash::parse_saved(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->message, "boom");
  EXPECT_FALSE(back->thread);
  // In turn: no keys, a missing time, a time given as a string, a key named twice and text cut off
  // in the middle.
  for (const char *bad : {"{}", R"({"message":"m","backtrace":"","app_version":"v"})",
                          R"({"message":"m","backtrace":"","app_version":"v","at":"1"})",
                          R"({"message":"m","message":"n","backtrace":"","app_version":"v","at":1})",
                          R"({"message":"m","backtrace":"","app_ver)"})
    EXPECT_FALSE(crash::parse_saved(bad)) << bad;
  // An extra key is accepted, unlike a repeated one.
  EXPECT_TRUE(crash::parse_saved(
      R"({"message":"m","backtrace":"","app_version":"v","at":1,"more":true})"));
}

TEST(crash_file, a_second_failure_leaves_the_first_record) {
  quillfern::testing::temp_dir tmp;
  // The "app" folder does not exist yet, so the first write also has to create it.
  auto path = std::filesystem::path(tmp.path()) / "app" / "crash.json";
  crash::write_crash_file(path, {"first", {}, {}, "", "0.2.1", 1});
  crash::write_crash_file(path, {"second", {}, {}, "", "0.2.1", 2});
  EXPECT_EQ(crash::parse_saved(quillfern::testing::read_all(path.string()))->message, "first");
}

// Follows one record through the whole sending step, from the file on disk to the properties that
// reach the server.
TEST(crash_send, sends_a_waiting_report_once_and_scrubs_the_message) {
  sender s;
  auto path = std::filesystem::path(s.tmp.path()) / "crash.json";
  {
    // The scrubber is expected to replace the home folder, so HOME has to match the path in the
    // message while the event is built and sent.
    quillfern::testing::env_guard home("HOME", "/home/crash-tester");
    crash::write_crash_file(path, {"cannot open /home/crash-tester/notes", "host/a.cpp:3:0",
                                   "main", "0: quillfern::report_fatal\n1: quillfern::run\n   at /x/host/lib/app.cpp:12:0\n",
                                   "0.1.9", 1700000000});
    crash::send_pending_crash_from(path, *s.svc);
    // The first call deleted the file, so this one finds nothing to read; the single event counted
    // below proves it.
    crash::send_pending_crash_from(path, *s.svc);
    s.settle(); // before HOME changes back under the sending thread
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  auto sent = s.exceptions();
  ASSERT_EQ(sent.size(), 1u);
  const auto &p = sent[0];
  EXPECT_EQ(p["$exception_level"], "fatal");
  EXPECT_EQ(p["source"].get<std::string>().size(), 10u);
  EXPECT_EQ(p["panic_location"], "host/a.cpp:3:0");
  EXPECT_EQ(p["thread"], "main");
  EXPECT_EQ(p["crashed_version"], "0.1.9");
  EXPECT_EQ(p["crashed_at"], 1700000000);
  EXPECT_EQ(p["dev_build"], false);
  const auto &ex = p["$exception_list"][0];
  EXPECT_EQ(ex["type"], "panic");
  EXPECT_EQ(ex["value"], "cannot open <home>/notes");
  EXPECT_EQ(ex["mechanism"], body_json({{"handled", false}, {"synthetic", false}}));
  const auto &frames = ex["stacktrace"]["frames"];
  // The report_fatal frame counts as machinery and is cut, leaving only the function that failed.
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0]["function"], "quillfern::run");
  EXPECT_EQ(frames[0]["in_app"], true);
  EXPECT_EQ(frames[0]["filename"], "host/lib/app.cpp");
}

TEST(crash_send, a_damaged_file_is_deleted_and_nothing_is_sent) {
  sender s;
  auto path = std::filesystem::path(s.tmp.path()) / "crash.json";
  for (const char *text : {"{}", "{\"message\":\"cut"}) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // file is read.
    std::ofstream(path) << text;
    crash::send_pending_crash_from(path, *s.svc);
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  // Checked once after both texts: neither the empty object nor the cut-off JSON may produce an
  // event.
  EXPECT_TRUE(s.exceptions().empty());
}

TEST(crash_send, statistics_off_deletes_the_report_unsent) {
  sender s;
  s.svc->telemetry_start(true); // an older installation: off
  auto path = std::filesystem::path(s.tmp.path()) / "crash.json";
  crash::write_crash_file(path, {"boom", {}, {}, "", "0.2.1", 1});
  // The file is read and removed as usual; the event is dropped in the service, so the report does
  // not wait for statistics to be turned on.
  crash::send_pending_crash_from(path, *s.svc);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(s.exceptions().empty());
}
