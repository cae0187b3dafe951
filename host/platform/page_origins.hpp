#pragma once
// Where the web view finds the app's pages, local files and the command
// bridge on this system, and which path texts name a file outright. Linux
// web views take custom schemes; WebView2 serves them as http origins.

#include <string_view>

namespace quillfern::platform {

/// Origin of the app's own pages: "app://localhost" or "http://app.localhost".
extern const std::string_view app_origin;

/// Prefix of a local file's address, followed by the whole path as one
/// percent-encoded component: "asset://localhost/" or "http://asset.localhost/".
extern const std::string_view asset_base;

/// Prefix of a command's address, followed by the percent-encoded command
/// name: "ipc://localhost/" or "http://ipc.localhost/".
extern const std::string_view ipc_base;

/// Whether `path` names a file without a current folder: "/x" on Linux;
/// "C:\x", "C:/x" and "\\server\share" (either separator) on Windows.
bool is_absolute_path(std::string_view path);

} // namespace quillfern::platform
