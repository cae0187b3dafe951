#pragma once
/// \file
/// The shell's updater commands answered by the update service.

#include <functional>
#include <memory>

#include "shell/command.hpp"
#include "updater.hpp"

namespace quillfern::update {

/// Event carrying download steps to the window that asked for the install.
inline constexpr const char *progress_event = "updater-progress";

/// Handles "plugin:updater|check" (answers {version, currentVersion, body,
/// date} or null) and "plugin:updater|download_and_install" {version}
/// (answers null when installed; emits progress_event to the caller; when the
/// installer started, the program then quits for it). Jobs run through
/// `spawn`.
std::function<void(const shell::request &, shell::responder)>
make_updater_handler(std::shared_ptr<service> svc, std::string current_version,
                     std::function<void(std::function<void()>)> spawn);

} // namespace quillfern::update
