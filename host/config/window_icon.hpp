#pragma once
// The default window icon of the configuration record.

#include "shell/app_shell.hpp"

namespace quillfern::config {

/// The program's own application icon resource.
inline constexpr int window_icon_resource = 32512;
/// Used when the system reports no icon size.
inline constexpr int default_icon_size = 32;

/// The program's icon at the system's icon size (32 x 32 when it reports
/// none) as RGBA; empty when the program carries no icon.
shell::rgba_image load_window_icon();

} // namespace quillfern::config
