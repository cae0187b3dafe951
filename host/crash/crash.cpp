/*
 * Saves a fatal error to a file and later turns that file into a telemetry event. install stores
 * the path and puts a hook in front of the previous one; on a failure the hook calls save, which
 * captures the stack, derives the location and writes the record. send_pending_crash reads the
 * file back, deletes it and sends what parses. Both halves share parse_backtrace and
 * failure_frames, once for the location and once for the event's frames. The stored path also acts
 * as the switch: until install has been given a folder, saving and sending do nothing.
 */
#include "crash.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include "platform/file_system.hpp"
#include "platform/system.hpp"
#include "scrub/scrub.hpp"
#include "telemetry/telemetry.hpp"
#include "shell/fatal.hpp"

namespace quillfern::crash {

namespace {

// 4 << 20 is 4,194,304 bytes, the bound handed to the read of a waiting crash file.
constexpr std::size_t crash_file_limit = 4 << 20;
constexpr std::size_t max_frames = 60;
// The mark of a host crash in the event's `source` (10 characters).
constexpr std::string_view host_crash_source = "host_crash";

// Published last by install. The version and thread id below are plain variables, so they may be
// read only after a non-null path has been loaded, as save does.
std::atomic<const std::filesystem::path *> g_path{nullptr};
std::string g_version;
std::thread::id g_main_thread;

// "main" only on the thread that installed the hook; elsewhere the name the
// caller gave, or the system's name of the thread, or none.
std::optional<std::string> thread_name(std::string_view given) {
  if (std::this_thread::get_id() == g_main_thread)
    return "main";
  // A given "main" is not believed on another thread; the system's name is used instead.
  if (!given.empty() && given != "main")
    return std::string(given);
  return platform::current_thread_name();
}

// Accepts decimal digits with one optional leading plus, so "+7" gives 7; empty text, other
// characters and values above UINT32_MAX give nullopt.
std::optional<std::uint32_t> parse_u32(std::string_view s) {
  if (s.starts_with('+'))
    s.remove_prefix(1);
  // UINT32_MAX has 10 digits, and no 10-digit number can overflow the 64-bit sum, so the range
  // check can wait until after the loop.
  if (s.empty() || s.size() > 10)
    return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9')
      return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (v > UINT32_MAX)
    return std::nullopt;
  return static_cast<std::uint32_t>(v);
}

std::string_view trim_ascii(std::string_view s) {
  auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  while (!s.empty() && ws(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && ws(s.back()))
    s.remove_suffix(1);
  return s;
}

// Removes a trailing hash of 19 characters, 3 for "::h" and 16 digits:
// "app::start::h0123456789abcdef" becomes "app::start". With 15 or 17 digits the name stays whole.
std::string without_hash(std::string_view name) {
  // "::h" followed by exactly 16 hexadecimal digits at the end.
  if (name.size() >= 19 && name.substr(name.size() - 19, 3) == "::h") {
    std::string_view hex = name.substr(name.size() - 16);
    if (std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
      return std::string(name.substr(0, name.size() - 19));
  }
  return std::string(name);
}

// The C++ run time's failure machinery and the host's report entry.
bool is_machinery(const std::string &fn) {
  return fn.find("__cxa_") != std::string::npos ||
         fn.find("quillfern::report_fatal") != std::string::npos ||
         fn.starts_with("__cxxabiv1::") || fn.starts_with("std::terminate");
}

// Used by failure_frames only when no machinery frame is found, as when the hook is reached
// without a throw.
bool is_hook(const std::string &fn) {
  return fn.find("crash::save") != std::string::npos ||
         fn.find("crash::install") != std::string::npos;
}

std::int64_t unix_now() {
  auto s = std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
               .count();
  return s < 0 ? 0 : s;
}

// The innermost frame outside the failure machinery that has a source
// position, as "{file}:{line}:{column}".
std::string failure_location(const std::string &trace) {
  // failure_frames returns the outermost frame first, so the reverse walk meets the innermost one
  // first.
  auto frames = failure_frames(parse_backtrace(trace));
  for (auto it = frames.rbegin(); it != frames.rend(); ++it)
    if (it->file)
      return *it->file + ":" + std::to_string(it->line) + ":" + std::to_string(it->column);
  return "<unknown>:0:0";
}

} // namespace

std::string serialise_saved(const saved &s) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["message"] = s.message;
  j["location"] = s.location ? nlohmann::ordered_json(*s.location) : nullptr;
  j["thread"] = s.thread ? nlohmann::ordered_json(*s.thread) : nullptr;
  j["backtrace"] = s.backtrace;
  j["app_version"] = s.app_version;
  j["at"] = s.at;
  // Bytes that are not valid UTF-8 are replaced; the default handler would throw and the record
  // would be lost.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Unknown keys are ignored, so a record with additional fields still loads.
std::optional<saved> parse_saved(std::string_view text) {
  auto parsed = telemetry::parse_strict(text);
  if (!parsed || !parsed->is_object())
    return std::nullopt;
  const auto &j = *parsed;
  saved s;
  auto text_of = [&](const char *key, std::string &out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string())
      return false;
    out = it->get<std::string>();
    return true;
  };
  // An absent key and an explicit null both count as success and leave the field empty; only a
  // value of another type rejects the record.
  auto optional_text = [&](const char *key, std::optional<std::string> &out) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null())
      return true;
    if (!it->is_string())
      return false;
    out = it->get<std::string>();
    return true;
  };
  if (!text_of("message", s.message) || !text_of("backtrace", s.backtrace) ||
      !text_of("app_version", s.app_version) || !optional_text("location", s.location) ||
      !optional_text("thread", s.thread))
    return std::nullopt;
  auto at = j.find("at");
  // A quoted number or a fraction is refused here, not converted.
  if (at == j.end() || !at->is_number_integer())
    return std::nullopt;
  s.at = at->get<std::int64_t>();
  return s;
}

// Reads numbered frame lines and attaches each "at" line to the latest frame. Inlined calls appear
// as names without a number and are skipped, so their position replaces that of the numbered frame
// above them.
std::vector<parsed_frame> parse_backtrace(std::string_view text) {
  std::vector<parsed_frame> frames;
  std::size_t pos = 0;
  // With <=, text ending in a newline yields one last empty line, which is skipped; pos then
  // passes the size and ends the loop.
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos)
      end = text.size();
    std::string_view line = trim_ascii(text.substr(pos, end - pos));
    pos = end + 1;
    if (line.starts_with("at ")) {
      if (frames.empty())
        continue;
      std::string_view rest = line.substr(3);
      auto c2 = rest.rfind(':');
      auto c1 = c2 == std::string_view::npos || c2 == 0 ? std::string_view::npos
                                                        : rest.rfind(':', c2 - 1);
      auto &frame = frames.back();
      // Cleared before parsing, so a malformed later position leaves none at all and not the
      // earlier one.
      frame.file.reset();
      if (c1 == std::string_view::npos)
        continue;
      auto line_no = parse_u32(rest.substr(c1 + 1, c2 - c1 - 1));
      auto col_no = parse_u32(rest.substr(c2 + 1));
      if (line_no && col_no) {
        frame.file = std::string(rest.substr(0, c1));
        frame.line = *line_no;
        frame.column = *col_no;
      }
      continue;
    }
    auto sep = line.find(": ");
    if (sep == std::string_view::npos || sep == 0)
      continue;
    std::string_view number = line.substr(0, sep);
    // The separator is not at index 0, so the number is never empty here; all_of would accept an
    // empty one.
    if (!std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    frames.push_back(parsed_frame{without_hash(line.substr(sep + 2)), std::nullopt, 0, 0});
  }
  return frames;
}

std::vector<parsed_frame> failure_frames(std::vector<parsed_frame> frames) {
  auto cut_after = [&](auto pred) -> bool {
    // Searches from the outermost frame inwards and erases everything up to the first match, so
    // machinery frames lying further in go with it.
    for (std::size_t i = frames.size(); i-- > 0;) {
      if (pred(frames[i].function)) {
        frames.erase(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(i + 1));
        return true;
      }
    }
    return false;
  };
  if (!cut_after(is_machinery))
    cut_after(is_hook);
  // Must come before the reversal: the innermost frames are still at the front, so the resize
  // drops the outermost ones.
  if (frames.size() > max_frames)
    frames.resize(max_frames);
  std::reverse(frames.begin(), frames.end());
  return frames;
}

// Cuts a path down to a part that does not depend on the build machine:
// "/build/machine/host/crash/crash.cpp" becomes "host/crash/crash.cpp". Markers are tried in the
// listed order, and a path with none of them loses only its leading "./" parts.
std::string clean_source_path(std::string_view path) {
  std::string p(path);
  std::replace(p.begin(), p.end(), '\\', '/');
  for (std::string_view marker : {"/host/", "/_deps/", "/include/"}) {
    auto at = p.find(marker);
    if (at != std::string::npos)
      return p.substr(at + 1);
  }
  std::string_view rest = p;
  while (rest.starts_with("./"))
    rest.remove_prefix(2);
  return std::string(rest);
}

body_json build_crash_frame(const parsed_frame &frame) {
  body_json f = {{"platform", "custom"},
                 {"lang", "cpp"},
                 {"function", frame.function},
                 {"resolved", true},
                 {"in_app", frame.function.starts_with("quillfern::")}};
  // Without a source position the three keys are left out, not sent as null or 0.
  if (frame.file) {
    f["filename"] = clean_source_path(*frame.file);
    f["lineno"] = frame.line;
    f["colno"] = frame.column;
  }
  return f;
}

// Rebuilds the frames from the saved trace text at sending time and scrubs the message here; the
// crash file holds the message as it was reported.
body_json crash_event_properties(const saved &s) {
  body_json frames = body_json::array();
  for (const auto &frame : failure_frames(parse_backtrace(s.backtrace)))
    frames.push_back(build_crash_frame(frame));
  body_json exception = {{"type", "panic"},
                         {"value", scrub::scrub_personal_data(s.message, {})},
                         {"mechanism", {{"handled", false}, {"synthetic", false}}},
                         {"stacktrace", {{"type", "raw"}, {"frames", std::move(frames)}}}};
  body_json p = body_json::object();
  p["$exception_level"] = "fatal";
  p["$exception_list"] = body_json::array({std::move(exception)});
  p["source"] = host_crash_source;
  p["panic_location"] = s.location ? body_json(*s.location) : body_json(nullptr);
  p["thread"] = s.thread ? body_json(*s.thread) : body_json(nullptr);
  p["crashed_version"] = s.app_version;
  p["crashed_at"] = s.at;
  p["dev_build"] = false;
  return p;
}

std::optional<std::filesystem::path> crash_file() {
  if (const auto *p = g_path.load())
    return *p;
  return std::nullopt;
}

void write_crash_file(const std::filesystem::path &path, const saved &s) {
  (void)platform::make_folders(path.parent_path().string());
  std::string text = serialise_saved(s);
  // Created exclusively: of two failing threads, one record is written whole.
  (void)platform::write_new_file(path.string(), text);
}

void save(std::string_view thread, std::string_view message) {
  auto path = crash_file();
  if (!path)
    return;
  saved s;
  s.message = message.empty() ? "panic" : std::string(message);
  s.thread = thread_name(thread);
  s.backtrace = capture_backtrace();
  s.location = failure_location(s.backtrace);
  s.app_version = g_version;
  s.at = unix_now();
  std::error_code ec;
  // An error while checking counts like an existing file: nothing is written.
  if (std::filesystem::exists(*path, ec) || ec)
    return;
  write_crash_file(*path, s);
}

void install(const std::optional<std::filesystem::path> &data_dir, std::string app_version) {
  static std::once_flag once;
  if (data_dir) {
    std::call_once(once, [&] {
      g_main_thread = std::this_thread::get_id();
      g_version = std::move(app_version);
      // Stored after the version and thread id, so a thread that sees the path sees them too.
      // Nothing here deletes the path, so a late failure can still read it.
      g_path.store(new std::filesystem::path(*data_dir / "crash.json"));
    });
  }
  // The previous hook still runs after the record is made.
  auto previous = std::make_shared<fatal_hook>();
  *previous = set_fatal_hook([previous](std::string_view thread, std::string_view message) {
    try {
      // An exception leaving save would keep the previous hook from running, so it is swallowed.
      save(thread, message);
    } catch (...) {
    }
    if (*previous)
      (*previous)(thread, message);
  });
}

void send_pending_crash_from(const std::filesystem::path &path, telemetry::service &svc) {
  auto text = platform::read_at_most(path.string(), crash_file_limit);
  if (!text)
    return;
  std::error_code ec;
  // Removed before parsing, so a damaged record is not met again at each start and the next
  // failure finds the path free.
  std::filesystem::remove(path, ec);
  auto record = parse_saved(text.value());
  if (!record)
    return;
  svc.capture("$exception", crash_event_properties(*record));
}

void send_pending_crash(telemetry::service &svc) {
  if (auto path = crash_file())
    send_pending_crash_from(*path, svc);
}

} // namespace quillfern::crash
