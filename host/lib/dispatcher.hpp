#pragma once
// invoke_handler: routes a request to the program's command table.

#include "shell/command.hpp"

namespace quillfern {

class task_pool;

class dispatcher {
public:
  dispatcher(const shell::command_table &table, task_pool &pool);
  /// Runs or schedules the command; false when the name is not a command
  /// (the shell answers "Command <name> not found").
  bool operator()(shell::request req, shell::responder respond) const;

private:
  const shell::command_table &m_table;
  task_pool &m_pool;
};

} // namespace quillfern
