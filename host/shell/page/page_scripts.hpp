#pragma once
// The page scripts packed into the program (page_scripts.S).

#include <string>
#include <string_view>

extern "C" const char qf_bridge_js[];
extern "C" const char qf_bridge_js_end[];
extern "C" const char qf_link_opener_js[];
extern "C" const char qf_link_opener_js_end[];

namespace quillfern::shell {

inline std::string_view bridge_script() {
  return {qf_bridge_js, static_cast<std::size_t>(qf_bridge_js_end - qf_bridge_js)};
}

inline std::string_view link_opener_script() {
  return {qf_link_opener_js,
          static_cast<std::size_t>(qf_link_opener_js_end - qf_link_opener_js)};
}

} // namespace quillfern::shell
