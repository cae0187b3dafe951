#pragma once
/// \file
/// Release notes from the product web site's RSS feed.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/command.hpp"

namespace quillfern::whats_new {

struct release_note {
  std::string version, title, date, html;
  bool operator==(const release_note &) const = default;
};

/// The feed's items that name a version, in feed order. A malformed document
/// gives the items finished before the fault.
std::vector<release_note> parse_feed(std::string_view text);

/// "0.2.0" and "0.2" are the same; "1.0.0" and "1" are not.
bool same_version(std::string_view a, std::string_view b);

/// {version, title, date, html} in that order.
shell::json to_json(const release_note &note);

/// The largest feed body read.
constexpr std::size_t max_feed_bytes = 4u << 20;

/// Fetches `site_base` + "/rss.xml" and picks the note for `version` (or the
/// newest when `latest`); null when there is none or the site fails, which
/// also writes "No release notes: ..." to standard error.
shell::json whats_new(const std::string &site_base, const std::string &version,
                      bool latest);

void register_whats_new_command(shell::command_table &table, std::string site_base);

} // namespace quillfern::whats_new
