#pragma once
/// \file
/// `track`: usage events of the interface reduced to a fixed vocabulary
/// (viewer kind, allow-listed extension, size bucket, error class) and one
/// scrubbed, shortened error text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "shell/command.hpp"
#include "telemetry.hpp"

namespace quillfern::telemetry {

struct document_opened {
  std::optional<std::string> viewer;
  std::string ext;
  std::uint64_t size = 0;
};

struct viewer_failed {
  std::optional<std::string> viewer;
  std::string ext;
  std::string error;
  std::optional<std::string> path;
};

using usage_event = std::variant<document_opened, viewer_failed>;

/// Reads the `event` argument; throws std::invalid_argument with the reason.
usage_event read_event(const shell::json &value);

std::string kind_name(const std::optional<std::string> &viewer);
std::string ext_name(std::string_view ext);
std::string size_bucket(std::uint64_t bytes);
std::string error_class(std::string_view error);
/// Trimmed, scrubbed with the path as known path, cut to 300 characters.
std::string error_detail(std::string_view error, const std::optional<std::string> &path);

/// The captures of one event (one for an opening, two for a failure).
void track(service &svc, const usage_event &event);

/// telemetry_start, set_telemetry, dismiss_telemetry_notice and track.
void register_telemetry_commands(shell::command_table &table, service &svc);

} // namespace quillfern::telemetry
