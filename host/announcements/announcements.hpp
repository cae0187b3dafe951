#pragma once
/// \file
/// Announcements from the product web site ("/offers.json").

#include <optional>
#include <string>

#include "shell/command.hpp"

namespace quillfern::announcements {

/// One entry read as an announcement (object or array form), with every key
/// written; nullopt for an invalid entry.
std::optional<shell::json> read_announcement(const shell::json &entry);

/// The valid announcements of a parsed document, in document order.
shell::json read_document(const shell::json &document);

/// The largest document body read.
constexpr std::size_t max_document_bytes = 1u << 20;

/// Fetches `site_base` + "/offers.json"; the empty list (and one line
/// "No announcements: ..." on standard error) when the site fails.
shell::json fetch(const std::string &site_base);

void register_announcements_command(shell::command_table &table, std::string site_base);

} // namespace quillfern::announcements
