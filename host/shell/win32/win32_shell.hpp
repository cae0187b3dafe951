#pragma once
// The Windows back end of app_shell: Win32 windows, each hosting a WebView2
// controller. Everything here runs on the main thread except post_to_main
// and the responders it marshals.

#include <windows.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "com_helpers.hpp"
#include "runtime_lookup.hpp"
#include "shell/app_shell.hpp"
#include "shell/platform_commands.hpp"
#include "shell/reload_guard.hpp"
#include "shell/window_list.hpp"
#include "webview2.hpp"

namespace quillfern::shell::win32 {

class drop_target;

struct window_entry {
  std::string label;
  HWND hwnd = nullptr;
  window_spec spec;
  std::string page_uri;
  com_ptr<wv2::ICoreWebView2Controller> controller;
  com_ptr<wv2::ICoreWebView2> view;
  reload_guard reloads;
  std::optional<std::string> theme; ///< nullopt: follow the system
  drop_target *drops = nullptr;
  bool showing_stopped_page = false; ///< the next navigation is the stopped page
  bool full_screen = false;
  WINDOWPLACEMENT before_full_screen{};
  LONG_PTR style_before_full_screen = 0;
};

class win32_shell final : public app_shell, public platform_services {
public:
  explicit win32_shell(shell_options options);
  ~win32_shell() override;
  win32_shell(const win32_shell &) = delete;
  win32_shell &operator=(const win32_shell &) = delete;

  int run();

  // app_shell
  result<void> create_window(const window_spec &spec) override;
  bool has_window(std::string_view label) const override;
  void emit(std::string_view event, const json &payload) override;
  bool emit_to(std::string_view label, std::string_view event,
               const json &payload) override;
  void request_exit(int code) override;
  void post_to_main(std::function<void()> fn) override;

  // platform_services
  result<void> set_title(std::string_view label, std::string_view value) override;
  result<std::string> title(std::string_view label) override;
  result<void> set_focus(std::string_view label) override;
  result<void> set_always_on_top(std::string_view label, bool on) override;
  result<void> close(std::string_view label) override;
  result<void> set_theme(std::string_view label,
                         std::optional<std::string> theme) override;
  result<void> start_dragging(std::string_view label) override;
  void open_dialog(
      std::string_view label, bool multiple, bool directory,
      std::function<void(std::optional<std::vector<std::string>>)> done) override;
  result<void> open_url(std::string_view url) override;
  result<void> open_path(std::string_view path) override;
  result<void> reveal(const std::vector<std::string> &paths) override;
  result<void> write_clipboard(std::string_view text) override;
  result<void> restart() override;

  // For the window procedure, the web view's handlers and the drop targets.
  window_entry *find_window(std::string_view label) const;
  window_entry *find_hwnd(HWND hwnd) const;
  LRESULT window_message(window_entry &entry, UINT msg, WPARAM wp, LPARAM lp);
  void window_destroyed(HWND hwnd);
  void run_posted();
  double scale_of(HWND hwnd) const;

private:
  bool ensure_environment();
  void environment_ready(HRESULT hr, wv2::ICoreWebView2Environment *env);
  void create_controller(window_entry &entry);
  void controller_ready(HWND hwnd, HRESULT hr, wv2::ICoreWebView2Controller *controller);
  void set_up_view(window_entry &entry);
  void fit_view(window_entry &entry);
  void apply_theme(window_entry &entry);
  void set_full_screen(window_entry &entry, bool on);
  void deliver(window_entry &entry, std::string_view event, const json &payload);
  void serve(window_entry &entry, wv2::ICoreWebView2WebResourceRequestedEventArgs *args);
  void serve_app_file(wv2::ICoreWebView2WebResourceRequestedEventArgs *args,
                      const std::string &uri);
  void serve_local_file(wv2::ICoreWebView2WebResourceRequestedEventArgs *args,
                        const std::string &uri, const std::string &method,
                        wv2::ICoreWebView2HttpRequestHeaders *headers);
  void respond(wv2::ICoreWebView2WebResourceRequestedEventArgs *args, IStream *body,
               int status, const std::vector<std::pair<std::string, std::string>> &headers);
  void message_received(window_entry &entry,
                        wv2::ICoreWebView2WebMessageReceivedEventArgs *args);
  void process_failed(window_entry &entry, wv2::ICoreWebView2ProcessFailedEventArgs *args);
  std::string bridge_page_script(const window_spec &spec) const;

  shell_options m_options;
  std::string m_key;
  DWORD m_main_thread = 0;
  HWND m_message_window = nullptr;
  window_list<window_entry> m_windows;
  std::mutex m_posted_mutex;
  std::deque<std::function<void()>> m_posted;

  enum class env_state { none, creating, ready, failed };
  env_state m_env_state = env_state::none;
  com_ptr<wv2::ICoreWebView2Environment> m_env;
  HMODULE m_runtime = nullptr;
  std::optional<runtime_choice> m_runtime_choice;

  int m_exit_code = 0;
  bool m_exit_requested = false;
};

/// The running shell, or null; main thread only.
win32_shell *current_shell();

/// Per-monitor DPI awareness for the process, where the system has it.
void set_per_monitor_dpi_awareness();

/// Shows the system's "Error" box for a runtime that cannot be used.
void show_missing_runtime();

/// The web view's data under the user's local application data:
/// %LOCALAPPDATA%\<identifier>\EBWebView (empty when the system names none).
std::wstring default_user_data_folder();

/// Reads the environment, policies and EdgeUpdate client keys of this
/// machine for the runtime lookup.
runtime_inputs read_runtime_inputs(const std::wstring &default_user_data);

} // namespace quillfern::shell::win32
