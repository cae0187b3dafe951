#pragma once
/// \file
/// Which platform commands ("plugin:<set>|<name>") the interface's windows may
/// call, and the opener's scopes. The program's own commands are not listed
/// and are open to every window.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quillfern::config {

/// Labels of the windows that hold the capability.
inline constexpr std::string_view window_patterns[] = {"main", "pop-*"};
/// Addresses that opener|open_url may open.
inline constexpr std::string_view opener_url_patterns[] = {
    "mailto:*", "tel:*", "http://*", "https://*"};

/// Every allowed key, sorted.
std::span<const std::string> allowed_platform_commands();

/// nullopt when the window `window_label` may call `key`, else
/// "Command <key> not allowed by ACL". Keys without the "plugin:" prefix are
/// the program's own and always pass.
std::optional<std::string> check_platform_command(std::string_view key,
                                                  std::string_view window_label);

/// Whether opener|open_url may open `url` (the scheme is compared without
/// regard to case).
bool opener_url_allowed(std::string_view url);

} // namespace quillfern::config
