#include "platform/page_origins.hpp"

namespace quillfern::platform {

extern const std::string_view app_origin = "app://localhost";
extern const std::string_view asset_base = "asset://localhost/";
extern const std::string_view ipc_base = "ipc://localhost/";

bool is_absolute_path(std::string_view path) {
  return !path.empty() && path.front() == '/';
}

} // namespace quillfern::platform
