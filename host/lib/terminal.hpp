#pragma once
// open_terminal: a terminal window in a document's folder.

#include "shell/command.hpp"

namespace quillfern {

void register_terminal_command(shell::command_table &table);

} // namespace quillfern
