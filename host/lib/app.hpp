#pragma once
// Start-up: the configuration record, the command table, the shell's loop
// and the setup step that creates the main window.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "config/config.hpp"
#include "launch_files.hpp"
#include "shell/app_shell.hpp"

namespace quillfern {

/// What the setup step works with; lives for the whole run.
struct app_state {
  config::record record;
  opened_files opened;
  std::vector<std::string> args; ///< the command line, program first
  /// The application data folder (state and crash files); none in tests.
  std::optional<std::filesystem::path> data_dir;
};

/// Runs the program; returns its exit code (0, or 101 when start-up or the
/// main thread fails).
int run_app(int argc, char **argv);

/// The setup step: main window, crash hook point, launch files.
result<void> setup_app(shell::app_shell &shell, app_state &state);

/// Creates the window labelled "main" from the record; success also when
/// the record has no such entry.
result<void> create_main_window(shell::app_shell &shell,
                                const config::record &record);

} // namespace quillfern
