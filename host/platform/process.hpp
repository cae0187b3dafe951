#pragma once
// Processes: this one, others by id, and starting programs.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillfern::platform {

std::uint32_t process_id();
/// Whether a process with this id exists now.
bool process_alive(std::uint32_t pid);

struct program_spec {
  std::string program; ///< a bare name, looked up by start_process
  std::vector<std::string> args;
  std::uint32_t creation_flags = 0;
  /// Look only in the system folder, never on the search path.
  bool system_folder_only = false;
};

/// Programs that open a terminal window, in order of preference.
std::vector<program_spec> terminal_candidates();

enum class start_status { started, not_found, failed };

struct started_process {
  start_status status = start_status::failed;
  std::string error; ///< os error text when failed
  std::intptr_t handle = 0;
};

/// Starts the program with inherited standard streams, detached from this
/// program's session. The program's own folder and the current folder are
/// never searched.
started_process start_process(const program_spec &spec,
                              const std::string &working_folder);
/// Waits for the process to end, ignores its status and releases it.
void wait_for_process(std::intptr_t handle);

/// One Windows command line from the program and its arguments, quoted so
/// that the receiving program splits it back into the same arguments.
std::string windows_command_line(std::string_view program,
                                 const std::vector<std::string> &args);

} // namespace quillfern::platform
