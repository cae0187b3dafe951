#pragma once
// clean_error: the scrubber for the interface's issue reports.

#include "shell/command.hpp"

namespace quillfern::scrub {

void register_scrub_commands(shell::command_table &table);

} // namespace quillfern::scrub
