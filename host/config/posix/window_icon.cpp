#include "config/window_icon.hpp"

// Linked in by window_icon.S: the icon drawn at 32 x 32, raw RGBA rows.
extern "C" const unsigned char qf_window_icon[];
extern "C" const unsigned char qf_window_icon_end[];

namespace quillfern::config {

// The desktop here reports no icon size; the window manager scales.
shell::rgba_image load_window_icon() {
  shell::rgba_image icon;
  const auto size = static_cast<std::size_t>(qf_window_icon_end - qf_window_icon);
  if (size != static_cast<std::size_t>(default_icon_size) * default_icon_size * 4)
    return icon;
  icon.width = icon.height = default_icon_size;
  icon.pixels.assign(qf_window_icon, qf_window_icon_end);
  return icon;
}

} // namespace quillfern::config
