#include "launch_files.hpp"

#include "platform/file_system.hpp"
#include "platform/path_text.hpp"
#include "platform/utf8_text.hpp"

namespace quillfern {

std::vector<std::string>
collect_launch_files(std::span<const std::string> args) {
  // Relative paths are made absolute against the working folder at start, so
  // that they name the same file after a restart from elsewhere; "." and ".."
  // are resolved by text so that one file has one name.
  const std::string cwd = platform::current_folder();
  std::vector<std::string> files;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string &arg = args[i];
    // Only text can reach the interface unchanged.
    if (arg.empty() || arg[0] == '-' || !platform::is_valid_utf8(arg))
      continue;
    auto meta = platform::metadata(arg);
    if (!meta || meta.value().kind != platform::file_kind::file)
      continue;
    files.push_back(platform::lexically_normal(
        cwd.empty() ? arg
                    : platform::absolute_against(arg, cwd,
                                                 platform::windows_paths)));
  }
  return files;
}

void opened_files::append(const std::vector<std::string> &paths) {
  std::lock_guard lock(m_mutex);
  m_paths.insert(m_paths.end(), paths.begin(), paths.end());
}

std::vector<std::string> opened_files::take() {
  std::lock_guard lock(m_mutex);
  return std::exchange(m_paths, {});
}

void register_launch_commands(shell::command_table &table,
                              opened_files &opened) {
  table.add(
      "take_opened_files", shell::run_kind::inline_call,
      [&opened](const shell::request &) { return shell::json(opened.take()); });
}

} // namespace quillfern
