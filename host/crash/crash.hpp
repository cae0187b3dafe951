#pragma once
/// \file
/// Crash reports: the hook that records the first unrecoverable error of
/// any host thread to crash.json (created exclusively), and the step that
/// sends it at the next start. In-app frames are the functions of the
/// host's namespace `quillfern::`.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "telemetry/telemetry.hpp"

namespace quillfern::crash {

using telemetry::body_json;

/// The content of crash.json.
struct saved {
  std::string message;
  std::optional<std::string> location; ///< "{file}:{line}:{column}"
  std::optional<std::string> thread;
  std::string backtrace;
  std::string app_version;
  std::int64_t at = 0; ///< Unix seconds
};

/// Compact JSON, keys in the order of the record.
std::string serialise_saved(const saved &s);
/// nullopt for text that is not JSON, a wrong type, a missing required key
/// or a key named twice.
std::optional<saved> parse_saved(std::string_view text);

struct parsed_frame {
  std::string function;
  std::optional<std::string> file; ///< with `line` and `column` when set
  std::uint32_t line = 0;
  std::uint32_t column = 0;
};

/// Frames of a stack trace text, innermost first.
std::vector<parsed_frame> parse_backtrace(std::string_view text);
/// Drops the failure machinery (or the hook) and what lies inside it, keeps
/// the 60 frames nearest the failure and turns them outermost first.
std::vector<parsed_frame> failure_frames(std::vector<parsed_frame> frames);
std::string clean_source_path(std::string_view path);
body_json build_crash_frame(const parsed_frame &frame);
/// The properties of the "$exception" event of a host crash.
body_json crash_event_properties(const saved &s);

/// The current thread's stack as text, innermost call first:
/// "   0: name" lines, each followed by "             at file:line:column"
/// when its source is known; inlined calls as "      name" lines.
std::string capture_backtrace();

/// Sets the crash-file path (the first one stays) and installs the hook in
/// front of the previous fatal hook. No folder: the hook records nothing.
void install(const std::optional<std::filesystem::path> &data_dir, std::string app_version);
/// The hook's body: records the failure unless a crash file is waiting.
void save(std::string_view thread, std::string_view message);
/// Writes the record to `path` unless a file is there already.
void write_crash_file(const std::filesystem::path &path, const saved &s);
std::optional<std::filesystem::path> crash_file();

/// Reads, deletes and sends the waiting crash file through `capture`.
void send_pending_crash(telemetry::service &svc);
void send_pending_crash_from(const std::filesystem::path &path, telemetry::service &svc);

} // namespace quillfern::crash
