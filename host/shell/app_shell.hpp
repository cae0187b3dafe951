#pragma once
/// \file
/// The desktop shell as the rest of the host sees it: windows, events, the
/// main loop. No toolkit types appear here; `gtk/` holds the Linux back end.

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>
#include <string>
#include <string_view>

#include "command.hpp"
#include "result.hpp"
#include "window_spec.hpp"

namespace quillfern::shell {

/// Handles a program command; returns false when the name is not a command
/// (the shell then answers "Command <name> not found").
using command_handler = std::function<bool(request, responder)>;
/// Runs once on the main thread when the loop is ready, before any window.
using setup_hook = std::function<result<void>(class app_shell &)>;

class app_shell {
public:
  virtual ~app_shell() = default;

  /// Builds a window with its web view. Fails when the label is taken.
  virtual result<void> create_window(const window_spec &spec) = 0;
  virtual bool has_window(std::string_view label) const = 0;

  /// Sends an event to every window's page.
  virtual void emit(std::string_view event, const json &payload) = 0;
  /// Sends an event to one window; false when no window has that label.
  virtual bool emit_to(std::string_view label, std::string_view event,
                       const json &payload) = 0;

  /// Ends the main loop; `run` then returns `code`.
  virtual void request_exit(int code) = 0;
  /// Queues `fn` to run on the main thread.
  virtual void post_to_main(std::function<void()> fn) = 0;
};

/// A picture as 8-bit RGBA rows, top row first.
struct rgba_image {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;
};

/// One file of the app's own origin, ready to send.
struct served_file {
  bytes body;
  std::string content_type; ///< empty: the shell names it from the path
  std::vector<std::pair<std::string, std::string>> headers;
};

/// Everything the back end needs from the rest of the host.
struct shell_options {
  std::string app_name = "Quillfern";
  std::string app_version;
  /// Per-user data folder; the web view keeps local storage under it.
  std::string data_dir;
  /// Every window's icon; none when empty.
  rgba_image window_icon;
  /// Only with --automation: lets a WebDriver session control the program.
  bool automation = false;
  /// Extra members of every page's bridge object ({"siteBase": ...}); they
  /// never replace the bridge's own members.
  json page_values = json::object();
  command_handler on_command;
  setup_hook on_setup;
  /// Files of the app origin by request path ("/", "/assets/x.js").
  /// `media_origin`: the origin of the local media server ("http://127.0.0.1:
  /// <port>"), which a page's policy must allow for media; empty when none.
  std::function<std::optional<served_file>(std::string_view path,
                                           std::string_view media_origin)>
      assets;
  /// Refusal text for a platform command ("plugin:window|close") called by
  /// the window `label`, or nullopt when it is allowed.
  std::function<std::optional<std::string>(std::string_view key,
                                           std::string_view label)>
      check_platform_command;
  /// Whether opener|open_url may open this address.
  std::function<bool(std::string_view url)> url_allowed;
  /// Refusal text for opener|open_path on this path, or nullopt to open it.
  std::function<std::optional<std::string>(std::string_view path)>
      open_path_refusal;
  /// Answers the permitted "plugin:updater|..." commands; without it a check
  /// answers that there is no update.
  std::function<void(const request &req, responder respond)> updater;
};

/// Builds the platform back end and runs its loop on this (the main) thread.
/// Returns the exit code given to request_exit, 0 when the last window closed.
int run_shell(shell_options options);

} // namespace quillfern::shell
