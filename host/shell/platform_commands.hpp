#pragma once
/// \file
/// The shell's own commands ("plugin:<set>|<name>"): permission check,
/// argument reading and answers, over a small interface that each back end
/// implements with its toolkit.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_shell.hpp"
#include "command.hpp"
#include "result.hpp"
#include "window_spec.hpp"

namespace quillfern::shell {

/// What the platform commands need from a back end. Window operations name
/// the window by label and fail with a text when there is none.
class platform_services {
public:
  virtual ~platform_services() = default;

  virtual result<void> create_window(const window_spec &spec) = 0;
  virtual result<void> set_title(std::string_view label, std::string_view value) = 0;
  virtual result<std::string> title(std::string_view label) = 0;
  virtual result<void> set_focus(std::string_view label) = 0;
  virtual result<void> set_always_on_top(std::string_view label, bool on) = 0;
  virtual result<void> close(std::string_view label) = 0;
  /// `theme`: "light", "dark", or nullopt to follow the system.
  virtual result<void> set_theme(std::string_view label,
                                 std::optional<std::string> theme) = 0;
  virtual result<void> start_dragging(std::string_view label) = 0;

  virtual void emit(std::string_view event, const json &payload) = 0;
  virtual bool emit_to(std::string_view label, std::string_view event,
                       const json &payload) = 0;

  /// Shows the open dialog over the window; `done` gets the chosen paths,
  /// or nullopt when cancelled.
  virtual void open_dialog(
      std::string_view label, bool multiple, bool directory,
      std::function<void(std::optional<std::vector<std::string>>)> done) = 0;
  virtual result<void> open_url(std::string_view url) = 0;
  virtual result<void> open_path(std::string_view path) = 0;
  virtual result<void> reveal(const std::vector<std::string> &paths) = 0;
  virtual result<void> write_clipboard(std::string_view text) = 0;
  virtual result<void> restart() = 0;
};

/// Whether `name` is a platform command ("plugin:" prefix).
bool is_platform_command(std::string_view name);

/// Runs one platform command for the window `req.window_label` and answers
/// through `respond` (at once, or later for the dialog).
void run_platform_command(const request &req, platform_services &services,
                          const shell_options &options, responder respond);

} // namespace quillfern::shell
