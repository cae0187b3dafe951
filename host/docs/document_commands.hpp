#pragma once
// stat_document, read_text, document_modified, save_part.

#include "shell/command.hpp"

namespace quillfern::docs {

void register_document_commands(shell::command_table &table);

} // namespace quillfern::docs
