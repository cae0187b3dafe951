#pragma once
// The GTK 3 + WebKitGTK back end of app_shell. Everything here runs on the
// main thread except post_to_main and the responders it marshals.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/app_shell.hpp"
#include "shell/reload_guard.hpp"
#include "shell/window_list.hpp"
#include "gtk_media_server.hpp"
#include "shell/platform_commands.hpp"

namespace quillfern::shell::gtk {

/// Files dragged over one window, between enter and drop or leave.
struct drop_state {
  bool active = false;
  bool have_paths = false;
  bool dropping = false;
  bool leave_pending = false;
  std::vector<std::string> paths;
  int x = 0, y = 0;
};

struct window_entry {
  std::string label;
  GtkWindow *window = nullptr;
  WebKitWebView *view = nullptr;
  bool drag_drop = true;
  drop_state drop;
  std::string page_uri;
  reload_guard reloads;
};

class gtk_shell final : public app_shell, public platform_services {
public:
  explicit gtk_shell(shell_options options);
  ~gtk_shell() override;
  gtk_shell(const gtk_shell &) = delete;
  gtk_shell &operator=(const gtk_shell &) = delete;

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

  // For the scheme handlers and signal callbacks.
  const shell_options &options() const { return m_options; }
  const std::string &invoke_key() const { return m_key; }
  window_entry *find_window(std::string_view label) const;
  window_entry *find_view(WebKitWebView *view) const;
  void handle_app_request(WebKitURISchemeRequest *req);
  void handle_ipc_request(WebKitURISchemeRequest *req);
  void handle_asset_request(WebKitURISchemeRequest *req);
  void window_destroyed(GtkWidget *window);
  void page_process_ended(WebKitWebView *view,
                          WebKitWebProcessTerminationReason reason);
  WebKitWebView *automation_view() const;

private:
  void build_context();
  void connect_drops(window_entry &entry);
  void deliver(window_entry &entry, std::string_view event, const json &payload);

  shell_options m_options;
  std::string m_key;
  WebKitWebContext *m_context = nullptr;
  GMainLoop *m_loop = nullptr;
  window_list<window_entry> m_windows;
  std::unique_ptr<media_server> m_media;
  int m_exit_code = 0;
  bool m_exit_requested = false;
  bool m_default_dark = false;
};

/// Runs `fn` on the main thread from any thread, also after the shell ended
/// (then it never runs).
void post_main(std::function<void()> fn);
/// The running shell, or null; main thread only.
gtk_shell *current_shell();

void connect_drop_signals(gtk_shell &shell, window_entry &entry);
/// Gives `window` the program's icon; does nothing for an empty picture.
void set_window_icon(GtkWindow *window, const rgba_image &icon);

} // namespace quillfern::shell::gtk
