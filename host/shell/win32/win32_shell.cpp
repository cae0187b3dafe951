#include "win32_shell.hpp"

#include <shlobj.h>

#include <cstdio>
#include <stdexcept>

#include "bridge_messages.hpp"
#include "shell_internal.hpp"
#include "drop_target.hpp"
#include "environment_options.hpp"
#include "platform/page_origins.hpp"
#include "platform/win32/com_apartment.hpp"
#include "shell/back_end_common.hpp"
#include "shell/bridge_checks.hpp"
#include "shell/fatal.hpp"

namespace quillfern::shell::win32 {

using platform::win32::narrow;
using platform::win32::widen;

namespace {

using platform::app_origin;
using platform::asset_base;

constexpr wchar_t k_window_class[] = L"QuillfernWindow";
constexpr wchar_t k_message_class[] = L"QuillfernMessages";
constexpr UINT k_run_posted = WM_APP + 1;
constexpr int k_icon_resource = 32512;

win32_shell *g_current = nullptr;

} // namespace

void main_boundary(const std::function<void()> &fn) noexcept {
  if (guarded("main", fn))
    return;
  std::fprintf(stderr, "Unrecoverable error on the main thread\n");
  if (g_current)
    g_current->request_exit(101);
}

std::string dump_json(const json &value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string app_base() { return std::string(app_origin) + "/"; }

namespace {

// Per-monitor DPI functions of Windows 10, looked up at run time.
template <class F> F user32_function(const char *name) {
  return reinterpret_cast<F>(
      reinterpret_cast<void *>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), name)));
}

UINT dpi_of(HWND hwnd) {
  using get_dpi_fn = UINT(WINAPI *)(HWND);
  static auto get_dpi = user32_function<get_dpi_fn>("GetDpiForWindow");
  if (get_dpi && hwnd)
    if (UINT dpi = get_dpi(hwnd))
      return dpi;
  HDC dc = ::GetDC(nullptr);
  int dpi = dc ? ::GetDeviceCaps(dc, LOGPIXELSX) : 96;
  if (dc)
    ::ReleaseDC(nullptr, dc);
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

constexpr DWORD k_window_style = WS_OVERLAPPEDWINDOW;

/// The outer size of a window whose client area is `w` × `h` physical pixels.
SIZE outer_size(int w, int h) {
  RECT r{0, 0, w, h};
  ::AdjustWindowRectEx(&r, k_window_style, FALSE, 0);
  return {r.right - r.left, r.bottom - r.top};
}

} // namespace

bool system_prefers_dark() {
  DWORD light = 1, size = sizeof light;
  if (::RegGetValueW(HKEY_CURRENT_USER,
                     L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light,
                     &size) != ERROR_SUCCESS)
    return false;
  return light == 0;
}

namespace {

LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (g_current) {
    if (window_entry *entry = g_current->find_hwnd(hwnd)) {
      LRESULT out = 0;
      main_boundary([&] { out = g_current->window_message(*entry, msg, wp, lp); });
      return out;
    }
    if (msg == WM_DESTROY) {
      main_boundary([&] { g_current->window_destroyed(hwnd); });
      return 0;
    }
  }
  return ::DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK message_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == k_run_posted && g_current) {
    g_current->run_posted();
    return 0;
  }
  return ::DefWindowProcW(hwnd, msg, wp, lp);
}

void register_classes() {
  static bool done = false;
  if (done)
    return;
  done = true;
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = window_proc;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = k_window_class;
  wc.hIcon = static_cast<HICON>(::LoadImageW(
      instance, MAKEINTRESOURCEW(k_icon_resource), IMAGE_ICON,
      ::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON), 0));
  wc.hIconSm = static_cast<HICON>(::LoadImageW(
      instance, MAKEINTRESOURCEW(k_icon_resource), IMAGE_ICON,
      ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), 0));
  ::RegisterClassExW(&wc);

  WNDCLASSEXW mc{};
  mc.cbSize = sizeof mc;
  mc.lpfnWndProc = message_proc;
  mc.hInstance = instance;
  mc.lpszClassName = k_message_class;
  ::RegisterClassExW(&mc);
}

} // namespace

void set_per_monitor_dpi_awareness() {
  using set_fn = BOOL(WINAPI *)(HANDLE);
  if (auto set = user32_function<set_fn>("SetProcessDpiAwarenessContext")) {
    // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, else the first version.
    if (!set(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4))))
      set(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-3)));
    return;
  }
  ::SetProcessDPIAware();
}


win32_shell *current_shell() { return g_current; }

win32_shell::win32_shell(shell_options options)
    : m_options(std::move(options)), m_key(make_invoke_key()),
      m_main_thread(::GetCurrentThreadId()) {
  register_classes();
  m_message_window = ::CreateWindowExW(0, k_message_class, L"", 0, 0, 0, 0, 0,
                                       HWND_MESSAGE, nullptr,
                                       ::GetModuleHandleW(nullptr), nullptr);
}

win32_shell::~win32_shell() {
  if (g_current == this)
    g_current = nullptr;
  if (m_message_window)
    ::DestroyWindow(m_message_window);
  // The runtime DLL stays loaded: its threads may still be winding down.
}

int win32_shell::run() {
  g_current = this;
  post_to_main([this] { run_setup_hook(m_options, *this); });
  MSG msg;
  while (!m_exit_requested && ::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  m_exit_requested = true;
  while (!m_windows.empty())
    ::DestroyWindow(m_windows.back().hwnd);
  g_current = nullptr;
  return m_exit_code;
}

void win32_shell::post_to_main(std::function<void()> fn) {
  {
    std::lock_guard lock(m_posted_mutex);
    m_posted.push_back(std::move(fn));
  }
  ::PostMessageW(m_message_window, k_run_posted, 0, 0);
}

void win32_shell::run_posted() {
  for (;;) {
    std::function<void()> fn;
    {
      std::lock_guard lock(m_posted_mutex);
      if (m_posted.empty())
        return;
      fn = std::move(m_posted.front());
      m_posted.pop_front();
    }
    main_boundary(fn);
  }
}

void win32_shell::request_exit(int code) {
  if (::GetCurrentThreadId() != m_main_thread) {
    post_to_main([this, code] { request_exit(code); });
    return;
  }
  m_exit_code = code;
  m_exit_requested = true;
  ::PostQuitMessage(code);
}

bool win32_shell::ensure_environment() {
  if (m_env_state == env_state::ready || m_env_state == env_state::creating)
    return true;
  if (m_env_state == env_state::failed)
    return false;
  runtime_inputs inputs = read_runtime_inputs(default_user_data_folder());
  wv2::create_environment_fn create = nullptr;
  for (const runtime_choice &choice : runtime_candidates(inputs)) {
    std::wstring dll = runtime_dll_path(choice.folder);
    if (::GetFileAttributesW(dll.c_str()) == INVALID_FILE_ATTRIBUTES)
      continue;
    HMODULE module = ::LoadLibraryExW(dll.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module)
      continue;
    create = reinterpret_cast<wv2::create_environment_fn>(
        reinterpret_cast<void *>(::GetProcAddress(module, wv2::create_environment_export)));
    if (!create) {
      ::FreeLibrary(module);
      continue;
    }
    m_runtime = module;
    m_runtime_choice = choice;
    break;
  }
  if (!create) {
    m_env_state = env_state::failed;
    return false;
  }
  m_env_state = env_state::creating;
  const runtime_choice &choice = *m_runtime_choice;
  if (!choice.user_data_folder.empty())
    ::SHCreateDirectoryExW(nullptr, choice.user_data_folder.c_str(), nullptr);
  auto options = make_environment_options(choice.additional_arguments, choice.version);
  auto done = make_handler<wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                           HRESULT, wv2::ICoreWebView2Environment *>(
      wv2::IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
      [this](HRESULT hr, wv2::ICoreWebView2Environment *env) {
        main_boundary([&] { environment_ready(hr, env); });
        return S_OK;
      });
  HRESULT hr = create(true, static_cast<int>(choice.kind),
                      choice.user_data_folder.empty() ? nullptr
                                                      : choice.user_data_folder.c_str(),
                      options.get(), done.get());
  if (FAILED(hr) && m_env_state == env_state::creating) {
    m_env_state = env_state::failed;
    return false;
  }
  return m_env_state != env_state::failed;
}

void win32_shell::environment_ready(HRESULT hr, wv2::ICoreWebView2Environment *env) {
  if (m_env_state != env_state::creating)
    return;
  if (FAILED(hr) || !env) {
    m_env_state = env_state::failed;
    std::fprintf(stderr, "The WebView2 environment could not be created (0x%08lx).\n",
                 static_cast<unsigned long>(hr));
    if (!m_exit_requested) {
      show_missing_runtime();
      request_exit(101);
    }
    return;
  }
  m_env = com_ptr<wv2::ICoreWebView2Environment>::share(env);
  m_env_state = env_state::ready;
  for (const auto &w : m_windows)
    if (!w->controller)
      create_controller(*w);
}

result<void> win32_shell::create_window(const window_spec &spec) {
  if (auto refused = check_new_window(spec, *this); !refused)
    return refused;
  if (!ensure_environment()) {
    show_missing_runtime();
    return fail("Could not find the WebView2 Runtime.");
  }

  auto entry = std::make_unique<window_entry>();
  entry->label = spec.label;
  entry->spec = spec;
  entry->page_uri = app_base() + window_page(spec);

  UINT dpi = dpi_of(nullptr);
  SIZE outer = outer_size(MulDiv(static_cast<int>(spec.width), dpi, 96),
                          MulDiv(static_cast<int>(spec.height), dpi, 96));
  HWND hwnd = ::CreateWindowExW(0, k_window_class, widen(spec.title).c_str(),
                                k_window_style, CW_USEDEFAULT, CW_USEDEFAULT, outer.cx,
                                outer.cy, nullptr, nullptr, ::GetModuleHandleW(nullptr),
                                nullptr);
  if (!hwnd)
    return fail("Could not create the window (os error " +
                std::to_string(::GetLastError()) + ")");
  entry->hwnd = hwnd;
  window_entry &added = m_windows.add(std::move(entry));

  // The window may sit on a monitor of another scale than the primary one.
  UINT actual = dpi_of(hwnd);
  if (actual != dpi) {
    SIZE fixed = outer_size(MulDiv(static_cast<int>(spec.width), actual, 96),
                            MulDiv(static_cast<int>(spec.height), actual, 96));
    ::SetWindowPos(hwnd, nullptr, 0, 0, fixed.cx, fixed.cy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  apply_theme(added);
  if (spec.always_on_top)
    ::SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (spec.drag_drop)
    added.drops = attach_drop_target(*this, added.label, hwnd);
  ::ShowWindow(hwnd, spec.focus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE);
  ::UpdateWindow(hwnd);
  if (spec.focus)
    ::SetForegroundWindow(hwnd);
  if (m_env_state == env_state::ready)
    create_controller(added);
  return {};
}

void win32_shell::create_controller(window_entry &entry) {
  HWND hwnd = entry.hwnd;
  auto done = make_handler<wv2::ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                           HRESULT, wv2::ICoreWebView2Controller *>(
      wv2::IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
      [this, hwnd](HRESULT hr, wv2::ICoreWebView2Controller *controller) {
        main_boundary([&] { controller_ready(hwnd, hr, controller); });
        return S_OK;
      });
  HRESULT hr = m_env->CreateCoreWebView2Controller(hwnd, done.get());
  if (FAILED(hr))
    std::fprintf(stderr, "The web view of window %s could not be created (0x%08lx).\n",
                 entry.label.c_str(), static_cast<unsigned long>(hr));
}

void win32_shell::controller_ready(HWND hwnd, HRESULT hr,
                                   wv2::ICoreWebView2Controller *controller) {
  window_entry *entry = find_hwnd(hwnd);
  if (!entry) {
    // The window closed while its web view was being made.
    if (controller)
      controller->Close();
    return;
  }
  if (FAILED(hr) || !controller) {
    std::fprintf(stderr, "The web view of window %s could not be created (0x%08lx).\n",
                 entry->label.c_str(), static_cast<unsigned long>(hr));
    return;
  }
  entry->controller = com_ptr<wv2::ICoreWebView2Controller>::share(controller);
  controller->get_CoreWebView2(entry->view.put());
  if (!entry->view) {
    std::fprintf(stderr, "The web view of window %s has no page.\n", entry->label.c_str());
    return;
  }
  set_up_view(*entry);
}


LRESULT win32_shell::window_message(window_entry &entry, UINT msg, WPARAM wp, LPARAM lp) {
  HWND hwnd = entry.hwnd;
  switch (msg) {
  case WM_SIZE:
    // A minimised window's page needs no drawing.
    if (entry.controller)
      entry.controller->put_IsVisible(wp == SIZE_MINIMIZED ? FALSE : TRUE);
    fit_view(entry);
    return 0;
  case WM_MOVE:
  case WM_MOVING:
    if (entry.controller)
      entry.controller->NotifyParentWindowPositionChanged();
    break;
  case WM_SETFOCUS:
    if (entry.controller)
      entry.controller->MoveFocus(wv2::COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
    return 0;
  case WM_GETMINMAXINFO: {
    auto *info = reinterpret_cast<MINMAXINFO *>(lp);
    UINT dpi = dpi_of(hwnd);
    if (entry.spec.min_width || entry.spec.min_height) {
      SIZE min = outer_size(MulDiv(static_cast<int>(entry.spec.min_width.value_or(0)), dpi, 96),
                            MulDiv(static_cast<int>(entry.spec.min_height.value_or(0)), dpi, 96));
      if (entry.spec.min_width)
        info->ptMinTrackSize.x = min.cx;
      if (entry.spec.min_height)
        info->ptMinTrackSize.y = min.cy;
    }
    return 0;
  }
  case 0x02E0: { // WM_DPICHANGED
    const RECT *suggested = reinterpret_cast<const RECT *>(lp);
    ::SetWindowPos(hwnd, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
  }
  case WM_SETTINGCHANGE:
    if (!entry.theme)
      apply_theme(entry);
    break;
  case WM_DESTROY:
    window_destroyed(hwnd);
    return 0;
  default:
    break;
  }
  return ::DefWindowProcW(hwnd, msg, wp, lp);
}

void win32_shell::window_destroyed(HWND hwnd) {
  if (auto gone = m_windows.take_if([&](const window_entry &w) { return w.hwnd == hwnd; })) {
    detach_drop_target(gone->drops, hwnd);
    if (gone->controller)
      gone->controller->Close();
  }
  if (m_windows.empty() && !m_exit_requested)
    request_exit(0);
}

bool win32_shell::has_window(std::string_view label) const {
  return find_window(label) != nullptr;
}

window_entry *win32_shell::find_window(std::string_view label) const {
  return m_windows.find(label);
}

window_entry *win32_shell::find_hwnd(HWND hwnd) const {
  return m_windows.find_if([&](const window_entry &w) { return w.hwnd == hwnd; });
}

double win32_shell::scale_of(HWND hwnd) const { return dpi_of(hwnd) / 96.0; }

void win32_shell::deliver(window_entry &entry, std::string_view event, const json &payload) {
  if (entry.view)
    entry.view->PostWebMessageAsJson(widen(event_message(event, payload)).c_str());
}

void win32_shell::emit(std::string_view event, const json &payload) {
  if (::GetCurrentThreadId() != m_main_thread) {
    post_to_main([this, e = std::string(event), payload] { emit(e, payload); });
    return;
  }
  for (const auto &w : m_windows)
    deliver(*w, event, payload);
}

bool win32_shell::emit_to(std::string_view label, std::string_view event,
                          const json &payload) {
  if (::GetCurrentThreadId() != m_main_thread) {
    post_to_main([this, l = std::string(label), e = std::string(event), payload] {
      emit_to(l, e, payload);
    });
    return true;
  }
  window_entry *w = find_window(label);
  if (!w)
    return false;
  deliver(*w, event, payload);
  return true;
}


} // namespace quillfern::shell::win32

namespace quillfern::shell {

int run_shell(shell_options options) {
  win32::set_per_monitor_dpi_awareness();
  platform::win32::com_apartment com;
  if (FAILED(com.status()) && com.status() != RPC_E_CHANGED_MODE)
    throw std::runtime_error("Could not start COM on the main thread.");
  // Drop targets need OLE on top of the apartment.
  HRESULT ole = ::OleInitialize(nullptr);
  int code = 0;
  {
    win32::win32_shell shell(std::move(options));
    code = shell.run();
  }
  if (SUCCEEDED(ole))
    ::OleUninitialize();
  return code;
}

} // namespace quillfern::shell
