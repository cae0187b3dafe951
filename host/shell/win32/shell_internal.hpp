#pragma once
// Helpers shared by the back end's source files; main thread only.

#include <functional>
#include <string>
#include <string_view>

#include "shell/command.hpp"

namespace quillfern::shell::win32 {

/// Runs a main-thread callback; what escapes it is an unrecoverable error:
/// reported, and the loop ends with 101.
void main_boundary(const std::function<void()> &fn) noexcept;

/// JSON text that never throws on bad UTF-8.
std::string dump_json(const json &value);

/// The app origin followed by "/".
std::string app_base();

/// Whether the system asks applications for dark windows.
bool system_prefers_dark();

} // namespace quillfern::shell::win32
