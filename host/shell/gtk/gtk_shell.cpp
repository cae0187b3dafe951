#include "gtk_shell.hpp"

#include <cstdio>
#include <stdexcept>

#include "shell/page/page_scripts.hpp"
#include "shell/back_end_common.hpp"
#include "shell/bridge_checks.hpp"
#include "shell/fatal.hpp"

namespace quillfern::shell::gtk {

namespace {

gtk_shell *g_current = nullptr;

// What escapes a main-thread callback is an unrecoverable error: it is
// reported, and the loop ends with 101.
void main_boundary(const std::function<void()> &fn) noexcept {
  // Reported from inside the handler, so the report has the throw's stack.
  if (guarded("main", fn))
    return;
  std::fprintf(stderr, "Unrecoverable error on the main thread\n");
  if (g_current)
    g_current->request_exit(101);
}

bool on_main_thread() {
  return g_main_context_is_owner(g_main_context_default());
}

std::string dump(const json &value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

gboolean on_decide_policy(WebKitWebView *, WebKitPolicyDecision *decision,
                          WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
    return FALSE;
  auto *nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction *action =
      webkit_navigation_policy_decision_get_navigation_action(nav);
  const char *uri = webkit_uri_request_get_uri(
      webkit_navigation_action_get_request(action));
  if (uri && allowed_navigation(uri, "app://localhost/"))
    return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

GtkWidget *on_create(WebKitWebView *, WebKitNavigationAction *, gpointer) {
  return nullptr; // pages never open windows of their own
}

void on_web_process_terminated(WebKitWebView *view,
                               WebKitWebProcessTerminationReason reason,
                               gpointer) {
  if (g_current)
    main_boundary([&] { g_current->page_process_ended(view, reason); });
}

const char *termination_text(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
  case WEBKIT_WEB_PROCESS_CRASHED:
    return "crashed";
  case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
    return "ran out of memory";
  default:
    return "was ended";
  }
}

void on_window_destroy(GtkWidget *widget, gpointer) {
  if (g_current)
    g_current->window_destroyed(widget);
}

void add_page_script(WebKitUserContentManager *manager, const std::string &source) {
  const char *allow[] = {"app://localhost/*", nullptr};
  WebKitUserScript *script = webkit_user_script_new(
      source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

// The scheme handlers receive the shell through the current pointer; the
// context outlives a shell only between run_shell calls, never serving then.
void on_app_request(WebKitURISchemeRequest *req, gpointer) {
  if (g_current)
    main_boundary([&] { g_current->handle_app_request(req); });
}
void on_ipc_request(WebKitURISchemeRequest *req, gpointer) {
  if (g_current)
    main_boundary([&] { g_current->handle_ipc_request(req); });
}
void on_asset_request(WebKitURISchemeRequest *req, gpointer) {
  if (g_current)
    main_boundary([&] { g_current->handle_asset_request(req); });
}

WebKitWebView *on_automation_create_web_view(WebKitAutomationSession *, gpointer) {
  return g_current ? g_current->automation_view() : nullptr;
}

void on_automation_started(WebKitWebContext *, WebKitAutomationSession *session,
                           gpointer) {
  WebKitApplicationInfo *info = webkit_application_info_new();
  if (g_current) {
    webkit_application_info_set_name(info, g_current->options().app_name.c_str());
  }
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view",
                   G_CALLBACK(on_automation_create_web_view), nullptr);
}

} // namespace

void post_main(std::function<void()> fn) {
  auto *heap = new std::function<void()>(std::move(fn));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto *f = static_cast<std::function<void()> *>(data);
        main_boundary(*f);
        return G_SOURCE_REMOVE;
      },
      heap, [](gpointer data) { delete static_cast<std::function<void()> *>(data); });
}

gtk_shell *current_shell() { return g_current; }

gtk_shell::gtk_shell(shell_options options)
    : m_options(std::move(options)), m_key(make_invoke_key()),
      m_media(std::make_unique<media_server>()) {
  build_context();
  gboolean dark = FALSE;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme",
               &dark, nullptr);
  m_default_dark = dark;
}

gtk_shell::~gtk_shell() {
  if (g_current == this)
    g_current = nullptr;
  if (m_loop)
    g_main_loop_unref(m_loop);
  // The context stays: WebKit does not expect it to go while its network
  // and web processes wind down.
}

void gtk_shell::build_context() {
  std::string base = m_options.data_dir.empty()
                         ? std::string(g_get_user_data_dir()) + "/quillfern"
                         : m_options.data_dir;
  std::string data = base + "/webview";
  std::string cache = base + "/webview-cache";
  WebKitWebsiteDataManager *manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory",
      cache.c_str(), nullptr);
  m_context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  webkit_web_context_set_cache_model(m_context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

  webkit_web_context_register_uri_scheme(m_context, "app", on_app_request,
                                         nullptr, nullptr);
  webkit_web_context_register_uri_scheme(m_context, "ipc", on_ipc_request,
                                         nullptr, nullptr);
  webkit_web_context_register_uri_scheme(m_context, "asset", on_asset_request,
                                         nullptr, nullptr);
  WebKitSecurityManager *security = webkit_web_context_get_security_manager(m_context);
  for (const char *scheme : {"app", "ipc", "asset"}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }

  if (m_options.automation) {
    webkit_web_context_set_automation_allowed(m_context, TRUE);
    g_signal_connect(m_context, "automation-started",
                     G_CALLBACK(on_automation_started), nullptr);
  }
}

int gtk_shell::run() {
  g_current = this;
  m_loop = g_main_loop_new(nullptr, FALSE);
  post_main([this] { run_setup_hook(m_options, *this); });
  if (!m_exit_requested)
    g_main_loop_run(m_loop);
  // Close what is left; the page processes end with their views.
  m_exit_requested = true;
  while (!m_windows.empty())
    gtk_widget_destroy(GTK_WIDGET(m_windows.back().window));
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  g_current = nullptr;
  return m_exit_code;
}

result<void> gtk_shell::create_window(const window_spec &spec) {
  if (auto refused = check_new_window(spec, *this); !refused)
    return refused;

  WebKitUserContentManager *content = webkit_user_content_manager_new();
  json init = page_init(m_key, spec.label,
                        m_media->running() ? m_media->base() : std::string(),
                        m_options.page_values);
  add_page_script(content, std::string(bridge_script()) + "\ninstallBridge(" +
                               dump(init) + ");\n");
  add_page_script(content, std::string(link_opener_script()) + "\ninstallLinkOpener();\n");

  // Every window, so a WebDriver session can switch to pop-outs too.
  bool automated = m_options.automation;
  WebKitSettings *settings = webkit_settings_new_with_settings(
      "enable-developer-extras", m_options.automation ? TRUE : FALSE,
      "javascript-can-open-windows-automatically", FALSE,
      "enable-back-forward-navigation-gestures", FALSE, nullptr);
  auto *view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", m_context, "user-content-manager",
      content, "settings", settings, "is-controlled-by-automation",
      automated ? TRUE : FALSE, nullptr));
  g_object_unref(content);
  g_object_unref(settings);

  auto entry = std::make_unique<window_entry>();
  entry->label = spec.label;
  entry->view = view;
  entry->drag_drop = spec.drag_drop;
  entry->window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  GtkWindow *window = entry->window;
  gtk_window_set_title(window, spec.title.c_str());
  set_window_icon(window, m_options.window_icon);
  gtk_window_set_default_size(window, static_cast<int>(spec.width),
                              static_cast<int>(spec.height));
  if (spec.min_width || spec.min_height) {
    GdkGeometry hints{};
    hints.min_width = static_cast<int>(spec.min_width.value_or(0));
    hints.min_height = static_cast<int>(spec.min_height.value_or(0));
    gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  gtk_window_set_keep_above(window, spec.always_on_top);
  gtk_window_set_focus_on_map(window, spec.focus);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
  g_signal_connect(view, "web-process-terminated",
                   G_CALLBACK(on_web_process_terminated), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroy), nullptr);

  window_entry &added = m_windows.add(std::move(entry));
  connect_drop_signals(*this, added);

  added.page_uri = "app://localhost/" + window_page(spec);
  webkit_web_view_load_uri(view, added.page_uri.c_str());
  gtk_widget_show_all(GTK_WIDGET(window));
  if (spec.focus)
    gtk_window_present(window);
  return {};
}

bool gtk_shell::has_window(std::string_view label) const {
  return find_window(label) != nullptr;
}

window_entry *gtk_shell::find_window(std::string_view label) const {
  return m_windows.find(label);
}

window_entry *gtk_shell::find_view(WebKitWebView *view) const {
  return m_windows.find_if([&](const window_entry &w) { return w.view == view; });
}

WebKitWebView *gtk_shell::automation_view() const {
  window_entry *main = find_window("main");
  return main ? main->view : nullptr;
}

void gtk_shell::window_destroyed(GtkWidget *window) {
  m_windows.take_if(
      [&](const window_entry &w) { return GTK_WIDGET(w.window) == window; });
  if (m_windows.empty() && !m_exit_requested)
    request_exit(0);
}

void gtk_shell::page_process_ended(WebKitWebView *view,
                                   WebKitWebProcessTerminationReason reason) {
  window_entry *entry = find_view(view);
  if (!entry || m_exit_requested)
    return;
  const char *why = termination_text(reason);
  if (entry->reloads.allow(reload_guard::clock::now())) {
    std::fprintf(stderr, "The page of window %s %s; loading it again.\n",
                 entry->label.c_str(), why);
    webkit_web_view_load_uri(view, entry->page_uri.c_str());
    return;
  }
  std::fprintf(stderr,
               "The page of window %s %s again; it is not loaded again "
               "until the user asks.\n",
               entry->label.c_str(), why);
  std::string html = stopped_page_html(entry->page_uri);
  webkit_web_view_load_html(view, html.c_str(), "about:blank");
}

void gtk_shell::deliver(window_entry &entry, std::string_view event,
                        const json &payload) {
  std::string script = "window.__QUILLFERN__&&window.__QUILLFERN__.__deliver(" +
                       dump(json(event)) + "," + dump(payload) + ");";
  webkit_web_view_evaluate_javascript(entry.view, script.c_str(),
                                      static_cast<gssize>(script.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

void gtk_shell::emit(std::string_view event, const json &payload) {
  if (!on_main_thread()) {
    post_main([e = std::string(event), payload] {
      if (g_current)
        g_current->emit(e, payload);
    });
    return;
  }
  for (const auto &w : m_windows)
    deliver(*w, event, payload);
}

bool gtk_shell::emit_to(std::string_view label, std::string_view event,
                        const json &payload) {
  if (!on_main_thread()) {
    post_main([l = std::string(label), e = std::string(event), payload] {
      if (g_current)
        g_current->emit_to(l, e, payload);
    });
    return true;
  }
  window_entry *w = find_window(label);
  if (!w)
    return false;
  deliver(*w, event, payload);
  return true;
}

void gtk_shell::request_exit(int code) {
  if (!on_main_thread()) {
    post_main([code] {
      if (g_current)
        g_current->request_exit(code);
    });
    return;
  }
  m_exit_code = code;
  m_exit_requested = true;
  if (m_loop)
    g_main_loop_quit(m_loop);
}

void gtk_shell::post_to_main(std::function<void()> fn) { post_main(std::move(fn)); }

result<void> gtk_shell::set_title(std::string_view label, std::string_view value) {
  auto w = m_windows.need(label);
  if (!w)
    return fail(w.error());
  gtk_window_set_title(w.value()->window, std::string(value).c_str());
  return {};
}

result<std::string> gtk_shell::title(std::string_view label) {
  auto w = m_windows.need(label);
  if (!w)
    return fail(w.error());
  const char *t = gtk_window_get_title(w.value()->window);
  return std::string(t ? t : "");
}

result<void> gtk_shell::set_focus(std::string_view label) {
  auto w = m_windows.need(label);
  if (!w)
    return fail(w.error());
  gtk_window_present(w.value()->window);
  return {};
}

result<void> gtk_shell::set_always_on_top(std::string_view label, bool on) {
  auto w = m_windows.need(label);
  if (!w)
    return fail(w.error());
  gtk_window_set_keep_above(w.value()->window, on);
  return {};
}

result<void> gtk_shell::close(std::string_view label) {
  auto w = m_windows.need(label);
  if (!w)
    return fail(w.error());
  // After the answer has left: closing destroys the calling page.
  post_main([l = std::string(label)] {
    if (window_entry *e = g_current ? g_current->find_window(l) : nullptr)
      gtk_widget_destroy(GTK_WIDGET(e->window));
  });
  return {};
}

result<void> gtk_shell::set_theme(std::string_view label,
                                  std::optional<std::string> theme) {
  auto w = m_windows.need(label);
  if (!w)
    return fail(w.error());
  // GTK keeps one preference for the whole program, as pages share one theme.
  gboolean dark = theme ? *theme == "dark" : m_default_dark;
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme",
               dark, nullptr);
  return {};
}

result<void> gtk_shell::start_dragging(std::string_view label) {
  auto w = m_windows.need(label);
  if (!w)
    return fail(w.error());
  GtkWindow *window = w.value()->window;
  GdkDisplay *display = gtk_widget_get_display(GTK_WIDGET(window));
  GdkDevice *pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gtk_window_begin_move_drag(window, 1, x, y, GDK_CURRENT_TIME);
  return {};
}

} // namespace quillfern::shell::gtk

namespace quillfern::shell {

int run_shell(shell_options options) {
  if (!gtk_init_check(nullptr, nullptr))
    throw std::runtime_error("Could not open a display for the window.");
  gtk::gtk_shell shell(std::move(options));
  return shell.run();
}

} // namespace quillfern::shell
