#include "platform/page_origins.hpp"

namespace quillfern::platform {

// WebView2 serves a custom scheme's pages under http://<scheme>.localhost.
extern const std::string_view app_origin = "http://app.localhost";
extern const std::string_view asset_base = "http://asset.localhost/";
extern const std::string_view ipc_base = "http://ipc.localhost/";

namespace {
bool separator(char c) { return c == '\\' || c == '/'; }
bool letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
} // namespace

bool is_absolute_path(std::string_view path) {
  if (path.size() >= 3 && letter(path[0]) && path[1] == ':')
    return separator(path[2]);
  return path.size() >= 2 && separator(path[0]) && separator(path[1]);
}

} // namespace quillfern::platform
