#pragma once
// Documents named on the command line, held until the interface takes them.

#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "shell/command.hpp"

namespace quillfern {

/// Paths of files named on the command line, in order; `args[0]` is the
/// program and is skipped.
std::vector<std::string> collect_launch_files(std::span<const std::string> args);

/// The managed state `Opened`.
class opened_files {
public:
  void append(const std::vector<std::string> &paths);
  std::vector<std::string> take();

private:
  std::mutex m_mutex;
  std::vector<std::string> m_paths;
};

/// take_opened_files
void register_launch_commands(shell::command_table &table, opened_files &opened);

} // namespace quillfern
