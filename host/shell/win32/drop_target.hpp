#pragma once
// Files dragged onto a window reach only that window's page as events
// ("drag-enter" with the paths, "drag-over", "drag-drop" with the paths,
// "drag-leave"); the web view never opens them, its own drop handling
// being off. Drags without files are refused.

#include <windows.h>

#include <string>

namespace quillfern::shell::win32 {

class win32_shell;
class drop_target;

/// Registers an OLE drop target on `hwnd`; null when OLE refuses.
drop_target *attach_drop_target(win32_shell &shell, const std::string &label, HWND hwnd);
/// Revokes and releases it; null does nothing.
void detach_drop_target(drop_target *target, HWND hwnd);

} // namespace quillfern::shell::win32
