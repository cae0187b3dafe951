#pragma once
/// \file
/// Usage statistics: the state file telemetry.json, the switch commands and
/// `capture`, the one way the host sends an analytics event. Sending is a
/// detached job; nothing waits for the network.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quillfern::telemetry {

/// Analytics bodies: a std::map-backed JSON writes keys in ascending order.
using body_json = nlohmann::json;

struct state {
  std::optional<std::string> id;
  bool on = true;
  bool notice_seen = false;
  bool existing = false;
  std::optional<std::uint64_t> opened_on;
  bool operator==(const state &) const = default;
};

/// Pretty JSON, two-space indent, all five keys, no final line break.
std::string serialise_state(const state &s);
/// Lenient reading; nullopt for text that is not a valid state.
std::optional<state> parse_state(std::string_view text);

/// Whole UTC days since 1970 of a Unix time in seconds; 0 before 1970.
std::uint64_t day_number(std::int64_t unix_seconds);
/// A random version 4 UUID in its 36-character lower-case form; throws
/// std::runtime_error when the system random source fails.
std::string new_installation_id();

struct options {
  /// The application data folder; none: no state file at all.
  std::optional<std::filesystem::path> data_dir;
  std::string analytics_host; ///< https base, no trailing slash
  std::string project_key;
  std::string app_version;
  /// Runs a job detached (the task pool's blocking threads).
  std::function<void(std::function<void()>)> spawn;
  /// The current Unix time in seconds; the system clock when empty.
  std::function<std::int64_t()> now;
};

class service {
public:
  explicit service(options opts);

  /// The answer of the three switch commands.
  nlohmann::ordered_json telemetry_start(bool existing);
  nlohmann::ordered_json set_telemetry(bool on);
  nlohmann::ordered_json dismiss_notice();

  /// Sends one event while statistics are on; returns at once.
  void capture(std::string_view event, body_json properties);

  /// Run by telemetry_start after its own work (the pending crash report).
  void set_pending_crash_step(std::function<void()> step);

  std::optional<std::filesystem::path> state_path() const;
  /// The stored state; when the file cannot be read, the state last stored
  /// or read in this run, so a switch turned off stays off.
  std::optional<state> load_state() const;
  /// Writes the file (errors ignored) and remembers the state for the run.
  void save_state(const state &s) const;

  body_json common_properties() const;
  body_json event_body(std::string_view event, const std::string &id,
                       body_json properties) const;
  void send_usage_event(body_json body) const;

private:
  std::int64_t now() const;

  options m_opts;
  std::mutex m_lock; ///< every load-modify-write of the state
  mutable std::mutex m_memory_mutex;
  mutable std::optional<state> m_memory;
  std::function<void()> m_pending_crash;
};

nlohmann::ordered_json status_json(bool on, bool notice_seen, bool existing);

/// Parses JSON and refuses an object that names a key twice (the state and
/// crash files).
std::optional<nlohmann::json> parse_strict(std::string_view text);

} // namespace quillfern::telemetry
