#pragma once
// open_default_settings, file_types, make_default.

#include "platform/default_apps_system.hpp"
#include "shell/command.hpp"

namespace quillfern::defaults {

/// All three run off the thread that delivers requests: the registry and
/// association calls can be slow.
void register_default_apps_commands(
    shell::command_table &table,
    platform::default_apps_system &system = platform::system_default_apps());

} // namespace quillfern::defaults
