#pragma once
/// \file
/// report_window_error: uncaught errors and drawing errors of the interface,
/// sent once each (at most ten per run) as exception events.

#include <cstddef>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

#include "shell/command.hpp"
#include "telemetry/telemetry.hpp"

namespace quillfern::crash {

struct window_error {
  std::string source, name, message;
  shell::json frames = shell::json::array();
  std::optional<std::string> component_stack;
};

/// Reads the record (an object, or a list of the five values); throws
/// std::invalid_argument with the reason.
window_error read_window_error(const shell::json &value);

/// The properties of the "$exception" event of an interface error.
telemetry::body_json window_error_properties(const window_error &e);

/// The process-wide set of reported errors.
class reported_errors {
public:
  /// True when the error is new and fewer than ten were reported.
  bool admit(const window_error &e);

private:
  std::mutex m_lock;
  std::set<std::string> m_keys;
};

void report_window_error(telemetry::service &svc, reported_errors &seen, const window_error &e);

void register_window_error_command(shell::command_table &table, telemetry::service &svc,
                                   reported_errors &seen);

} // namespace quillfern::crash
