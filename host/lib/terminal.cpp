/*
 * Registers a command that turns a path into a folder and starts a terminal there. Each refusal in
 * open_terminal is thrown as a command_error. After a successful start, a detached thread waits
 * for the process so the command can answer at once.
 */
#include "terminal.hpp"

#include <thread>

#include "platform/file_system.hpp"
#include "platform/path_text.hpp"
#include "platform/process.hpp"
#include "shell/fatal.hpp"

namespace quillfern {

namespace {

bool is_folder(const std::string &path) {
  auto meta = platform::metadata(path);
  return meta && meta.value().kind == platform::file_kind::folder;
}

void open_terminal(const std::string &path) {
  if (!platform::is_full_path(path))
    throw shell::command_error("This is not a full path.");
  std::string folder = path;
  // A path that is not an existing folder, such as a file already deleted, falls back to its
  // parent, which must itself still exist.
  if (!is_folder(path)) {
    auto parent = platform::parent_folder(path);
    if (!parent)
      throw shell::command_error("This file has no folder.");
    folder = *parent;
  }
  if (!is_folder(folder))
    throw shell::command_error("This folder is gone.");

  for (const platform::program_spec &candidate :
       platform::terminal_candidates()) {
    platform::started_process started =
        platform::start_process(candidate, folder);
    // Only not_found moves on to the next candidate; one that is found but fails to start ends the
    // search with its error.
    switch (started.status) {
    case platform::start_status::not_found:
      continue;
    case platform::start_status::failed:
      throw shell::command_error("Could not open a terminal. " + started.error);
    case platform::start_status::started:
      try {
        // The handle is captured by copy because this function returns while the thread may still
        // be waiting.
        std::thread([handle = started.handle] {
          guarded("terminal-wait", [&] { platform::wait_for_process(handle); });
        }).detach();
      } catch (const std::system_error &) {
        // Without a thread the process is still running; it is only not
        // waited for.
      }
      return;
    }
  }
  throw shell::command_error("No terminal app was found.");
}

} // namespace

void register_terminal_command(shell::command_table &table) {
  table.add("open_terminal", shell::run_kind::inline_call,
            [](const shell::request &req) {
              open_terminal(shell::arg<std::string>(req, "path"));
              return shell::json(nullptr);
            });
}

} // namespace quillfern
