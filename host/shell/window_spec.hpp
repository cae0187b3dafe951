#pragma once
// Description of one window and its web view, from configuration or from the
// interface at run time.

#include <optional>
#include <string>

namespace quillfern::shell {

struct window_spec {
  std::string label = "main";
  std::string page = "index.html";
  std::string title;
  double width = 800;
  double height = 600;
  std::optional<double> min_width;
  std::optional<double> min_height;
  bool create = true;
  bool drag_drop = true;
  bool focus = true;
  bool always_on_top = false;
};

} // namespace quillfern::shell
