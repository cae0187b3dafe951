#pragma once
// What every back end does alike around its toolkit: the setup hook, a new
// window's checks and page, navigation, command routing and the app's files.

#include <optional>
#include <string>
#include <string_view>

#include "app_shell.hpp"
#include "asset_protocol.hpp"
#include "command.hpp"
#include "platform_commands.hpp"
#include "result.hpp"
#include "window_spec.hpp"

namespace quillfern::shell {

/// Runs the setup hook of `options`, if any; when it fails, reports why and
/// asks `shell` to exit with 101.
void run_setup_hook(const shell_options &options, app_shell &shell);

/// Refuses a window without a label or with one another window has.
result<void> check_new_window(const window_spec &spec, const app_shell &shell);

/// The page a new window loads, relative to the app origin.
std::string window_page(const window_spec &spec);

/// Whether a page may navigate to `uri`; `app_base` is the app origin
/// followed by "/".
bool allowed_navigation(std::string_view uri, std::string_view app_base);

/// Runs a command from a window's page: a platform command, else the
/// program's; names nobody handles are answered "Command <name> not found".
void route_command(request command, platform_services &services,
                   const shell_options &options, const responder &respond);

/// The app file at the request path, its content type named and the
/// Content-Type header added; nullopt when there is none.
std::optional<served_file> find_app_file(const shell_options &options,
                                         std::string_view path,
                                         std::string_view media_origin);

/// Lets a page of `app_origin` read a local file's reply when the request
/// came from there (`request_origin`: its Origin header, empty when none).
void allow_app_origin(asset_reply &plan, std::string_view request_origin,
                      std::string_view app_origin);

} // namespace quillfern::shell
