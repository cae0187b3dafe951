// Window operations of the platform commands, the frame's appearance and
// full screen.

#include <dwmapi.h>

#include "shell_internal.hpp"
#include "win32_shell.hpp"

namespace quillfern::shell::win32 {

using platform::win32::narrow;
using platform::win32::widen;

namespace {
// Not in mingw's headers; documented value for Windows 10 20H1 and later.
constexpr DWORD k_dwm_use_immersive_dark_mode = 20;
} // namespace

void win32_shell::apply_theme(window_entry &entry) {
  BOOL dark = entry.theme ? *entry.theme == "dark" : system_prefers_dark();
  ::DwmSetWindowAttribute(entry.hwnd, k_dwm_use_immersive_dark_mode, &dark, sizeof dark);
}

void win32_shell::set_full_screen(window_entry &entry, bool on) {
  if (on == entry.full_screen)
    return;
  HWND hwnd = entry.hwnd;
  if (on) {
    entry.before_full_screen.length = sizeof(WINDOWPLACEMENT);
    ::GetWindowPlacement(hwnd, &entry.before_full_screen);
    entry.style_before_full_screen = ::GetWindowLongPtrW(hwnd, GWL_STYLE);
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    ::GetMonitorInfoW(::MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &mi);
    ::SetWindowLongPtrW(hwnd, GWL_STYLE, entry.style_before_full_screen & ~WS_OVERLAPPEDWINDOW);
    ::SetWindowPos(hwnd, HWND_TOP, mi.rcMonitor.left, mi.rcMonitor.top,
                   mi.rcMonitor.right - mi.rcMonitor.left,
                   mi.rcMonitor.bottom - mi.rcMonitor.top,
                   SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
  } else {
    ::SetWindowLongPtrW(hwnd, GWL_STYLE, entry.style_before_full_screen);
    ::SetWindowPlacement(hwnd, &entry.before_full_screen);
    ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER |
                       SWP_FRAMECHANGED);
  }
  entry.full_screen = on;
  fit_view(entry);
}

result<void> win32_shell::set_title(std::string_view label, std::string_view value) {
  auto w = m_windows.need(label);
  if (!w)
    return fail(w.error());
  ::SetWindowTextW(w.value()->hwnd, widen(value).c_str());
  return {};
}

result<std::string> win32_shell::title(std::string_view label) {
  auto w = m_windows.need(label);
  if (!w)
    return fail(w.error());
  HWND hwnd = w.value()->hwnd;
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(hwnd)) + 1, L'\0');
  int n = ::GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()));
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return narrow(text);
}

result<void> win32_shell::set_focus(std::string_view label) {
  auto w = m_windows.need(label);
  if (!w)
    return fail(w.error());
  HWND hwnd = w.value()->hwnd;
  if (::IsIconic(hwnd))
    ::ShowWindow(hwnd, SW_RESTORE);
  ::SetForegroundWindow(hwnd);
  return {};
}

result<void> win32_shell::set_always_on_top(std::string_view label, bool on) {
  auto w = m_windows.need(label);
  if (!w)
    return fail(w.error());
  ::SetWindowPos(w.value()->hwnd, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return {};
}

result<void> win32_shell::close(std::string_view label) {
  auto w = m_windows.need(label);
  if (!w)
    return fail(w.error());
  // After the answer has left (it is queued behind this): closing destroys
  // the calling page.
  HWND hwnd = w.value()->hwnd;
  post_to_main([hwnd] { ::PostMessageW(hwnd, WM_CLOSE, 0, 0); });
  return {};
}

result<void> win32_shell::set_theme(std::string_view label,
                                    std::optional<std::string> theme) {
  auto w = m_windows.need(label);
  if (!w)
    return fail(w.error());
  w.value()->theme = std::move(theme);
  apply_theme(*w.value());
  return {};
}

result<void> win32_shell::start_dragging(std::string_view label) {
  auto w = m_windows.need(label);
  if (!w)
    return fail(w.error());
  // The move loop runs after the answer, outside the web view's handler.
  post_to_main([l = std::string(label)] {
    window_entry *e = current_shell() ? current_shell()->find_window(l) : nullptr;
    if (!e)
      return;
    ::ReleaseCapture();
    ::SendMessageW(e->hwnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
  });
  return {};
}

} // namespace quillfern::shell::win32
