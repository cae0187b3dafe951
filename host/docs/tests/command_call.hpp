#pragma once
// Runs one command of a table the way the dispatcher answers it.

#include "shell/command.hpp"

namespace quillfern::testing {

inline shell::reply call(const shell::command_table &table,
                         const shell::request &req) {
  const shell::command_entry *entry = table.find(req.name);
  if (!entry)
    return fail("Command " + req.name + " not found");
  try {
    return entry->fn(req);
  } catch (const shell::command_error &e) {
    return fail(e.what());
  }
}

inline shell::reply call(const shell::command_table &table, std::string name,
                         shell::json args) {
  shell::request req;
  req.name = std::move(name);
  req.body = std::move(args);
  return call(table, req);
}

} // namespace quillfern::testing
