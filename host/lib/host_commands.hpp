#pragma once
// title_bar_split, set_title_bar_split, dev_start, report_blocked, quit_app.

#include <filesystem>
#include <optional>

#include "shell/command.hpp"

namespace quillfern {

/// `data_dir`: the per-user application data folder, or nullopt when the
/// system gives none.
void register_host_core_commands(shell::command_table &table,
                                 std::optional<std::filesystem::path> data_dir);

} // namespace quillfern
