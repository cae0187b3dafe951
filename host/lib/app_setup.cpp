// The setup step, apart from run_app so that it can be tested without a
// display.

#include "app.hpp"

#include "crash/crash.hpp"

namespace quillfern {

result<void> create_main_window(shell::app_shell &shell,
                                const config::record &record) {
  for (const auto &entry : record.windows) {
    if (entry.label != "main")
      continue;
    shell::window_spec spec = entry;
    return shell.create_window(spec);
  }
  return {};
}

result<void> setup_app(shell::app_shell &shell, app_state &state) {
  if (auto made = create_main_window(shell, state.record); !made)
    return made;
  crash::install(state.data_dir, state.record.version);
  std::vector<std::string> files = collect_launch_files(state.args);
  if (!files.empty()) {
    state.opened.append(files);
    shell.emit("files-opened", nullptr);
  }
  return {};
}

} // namespace quillfern
