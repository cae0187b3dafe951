// The environment, web views and their settings. Calls are recorded with
// their arguments; completions arrive later, from the message loop, as the
// runtime's do.

#include "standin.hpp"
#include "standin_events.hpp"
#include "standin_slots.hpp"

namespace standin {

namespace {

using events::add_slot;
using events::remove_slot;

std::string window_text(HWND hwnd) {
  wchar_t text[512] = {};
  GetWindowTextW(hwnd, text, 512);
  return utf8(text);
}

// ---- settings -------------------------------------------------------------

// By property index; the user agent (index 9) is a string and apart.
const char *const setting_names[] = {"IsScriptEnabled",
                                     "IsWebMessageEnabled",
                                     "AreDefaultScriptDialogsEnabled",
                                     "IsStatusBarEnabled",
                                     "AreDevToolsEnabled",
                                     "AreDefaultContextMenusEnabled",
                                     "AreHostObjectsAllowed",
                                     "IsZoomControlEnabled",
                                     "IsBuiltInErrorPageEnabled",
                                     "UserAgent",
                                     "AreBrowserAcceleratorKeysEnabled"};

template <int I> HRESULT STDMETHODCALLTYPE setting_get(settings *self, BOOL *out) {
  std::string name = std::string("get_") + setting_names[I];
  log_call(self, name.c_str());
  if (!out)
    return E_POINTER;
  auto it = self->values.find(I);
  *out = it == self->values.end() ? TRUE : it->second; // all default to TRUE
  return S_OK;
}

template <int I> HRESULT STDMETHODCALLTYPE setting_put(settings *self, BOOL value) {
  std::string name = std::string("put_") + setting_names[I];
  log_call(self, name.c_str(), {{"value", value != 0}});
  self->values[I] = value;
  return S_OK;
}

template <int I> slot get_setting() { return {3 + 2 * I, fn(&setting_get<I>)}; }
template <int I> slot put_setting() { return {4 + 2 * I, fn(&setting_put<I>)}; }

HRESULT STDMETHODCALLTYPE get_user_agent(settings *self, wchar_t **out) {
  log_call(self, "get_UserAgent");
  *out = task_string(self->user_agent);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE put_user_agent(settings *self, const wchar_t *value) {
  log_call(self, "put_UserAgent", {{"value", utf8(value)}});
  self->user_agent = value ? value : L"";
  return S_OK;
}

settings *make_settings(int view) {
  static void **vtbl =
      make_vtable(slots::settings::count, {get_setting<0>(),
                                           put_setting<0>(),
                                           get_setting<1>(),
                                           put_setting<1>(),
                                           get_setting<2>(),
                                           put_setting<2>(),
                                           get_setting<3>(),
                                           put_setting<3>(),
                                           get_setting<4>(),
                                           put_setting<4>(),
                                           get_setting<5>(),
                                           put_setting<5>(),
                                           get_setting<6>(),
                                           put_setting<6>(),
                                           get_setting<7>(),
                                           put_setting<7>(),
                                           get_setting<8>(),
                                           put_setting<8>(),
                                           {slots::settings::get_UserAgent, fn(&get_user_agent)},
                                           {slots::settings::put_UserAgent, fn(&put_user_agent)},
                                           get_setting<10>(),
                                           put_setting<10>()});
  auto *s = new settings;
  s->vtbl = vtbl;
  s->name = "ICoreWebView2Settings";
  s->iids = {iid::settings, iid::settings2, iid::settings3};
  s->view = view;
  return s;
}

// ---- web view -------------------------------------------------------------

HRESULT STDMETHODCALLTYPE wv_get_settings(web_view *self, void **out) {
  log_call(self, "get_Settings");
  add_ref(self->prefs);
  *out = self->prefs;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE wv_get_source(web_view *self, wchar_t **out) {
  log_call(self, "get_Source");
  *out = task_string(self->uri);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE wv_navigate(web_view *self, const wchar_t *uri) {
  log_call(self, "Navigate", {{"uri", utf8(uri)}});
  std::wstring target = uri ? uri : L"";
  post([self, target] {
    object *args = make_navigation_args(target, /* user_initiated */ false);
    fire(self, slots::web_view::add_NavigationStarting, self, args);
    BOOL cancelled = navigation_cancelled(args);
    release(args);
    log_line({{"ev", "navigation"},
              {"view", self->view},
              {"uri", utf8(target)},
              {"cancelled", cancelled != 0}});
    if (!cancelled)
      self->uri = target;
  });
  return S_OK;
}

HRESULT STDMETHODCALLTYPE wv_navigate_to_string(web_view *self, const wchar_t *html) {
  log_call(self, "NavigateToString", {{"html", utf8(html)}});
  self->uri = L"about:blank";
  return S_OK;
}

HRESULT STDMETHODCALLTYPE wv_add_script(web_view *self, const wchar_t *script, void *handler) {
  std::wstring id = std::to_wstring(self->next_script++);
  log_call(self, "AddScriptToExecuteOnDocumentCreated",
           {{"script", utf8(script)}, {"id", utf8(id)}});
  self->scripts.push_back({id, script ? script : L""});
  if (handler) {
    add_ref(handler);
    post([handler, id] {
      call(handler, invoke_slot, S_OK, id.c_str());
      release(handler);
    });
  }
  return S_OK;
}

HRESULT STDMETHODCALLTYPE wv_remove_script(web_view *self, const wchar_t *id) {
  log_call(self, "RemoveScriptToExecuteOnDocumentCreated", {{"id", utf8(id)}});
  return S_OK;
}

HRESULT STDMETHODCALLTYPE wv_execute_script(web_view *self, const wchar_t *script, void *handler) {
  log_call(self, "ExecuteScript", {{"script", utf8(script)}});
  if (handler) {
    add_ref(handler);
    post([handler] {
      call(handler, invoke_slot, S_OK, L"null");
      release(handler);
    });
  }
  return S_OK;
}

HRESULT STDMETHODCALLTYPE wv_capture_preview(web_view *self) {
  log_call(self, "CapturePreview");
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE wv_reload(web_view *self) {
  log_call(self, "Reload");
  return S_OK;
}

HRESULT STDMETHODCALLTYPE wv_post_json(web_view *self, const wchar_t *text) {
  std::string s = utf8(text);
  json message = json::parse(s, nullptr, /* allow_exceptions */ false);
  if (message.is_discarded())
    log_call(self, "PostWebMessageAsJson", {{"invalid_json", s}});
  else
    log_call(self, "PostWebMessageAsJson", {{"message", message}});
  return S_OK;
}

HRESULT STDMETHODCALLTYPE wv_post_string(web_view *self, const wchar_t *text) {
  log_call(self, "PostWebMessageAsString", {{"message", utf8(text)}});
  return S_OK;
}

HRESULT STDMETHODCALLTYPE wv_call_dev_tools(web_view *self, const wchar_t *method, const wchar_t *,
                                            void *) {
  log_call(self, "CallDevToolsProtocolMethod", {{"name", utf8(method)}});
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE wv_process_id(web_view *self, UINT32 *out) {
  log_call(self, "get_BrowserProcessId");
  *out = GetCurrentProcessId();
  return S_OK;
}

constexpr char can_go_back[] = "get_CanGoBack";
constexpr char can_go_forward[] = "get_CanGoForward";

template <const char *Name> HRESULT STDMETHODCALLTYPE wv_false(web_view *self, BOOL *out) {
  log_call(self, Name);
  *out = FALSE;
  return S_OK;
}

template <const char *Name> HRESULT STDMETHODCALLTYPE wv_plain(web_view *self) {
  log_call(self, Name);
  return S_OK;
}
constexpr char go_back[] = "GoBack";
constexpr char go_forward[] = "GoForward";
constexpr char stop[] = "Stop";
constexpr char open_dev_tools[] = "OpenDevToolsWindow";

HRESULT STDMETHODCALLTYPE wv_dev_tools_receiver(web_view *self, const wchar_t *, void **out) {
  log_call(self, "GetDevToolsProtocolEventReceiver");
  *out = nullptr;
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE wv_title(web_view *self, wchar_t **out) {
  log_call(self, "get_DocumentTitle");
  *out = task_string(L"");
  return S_OK;
}

HRESULT STDMETHODCALLTYPE wv_add_host_object(web_view *self, const wchar_t *name, VARIANT *) {
  log_call(self, "AddHostObjectToScript", {{"name", utf8(name)}});
  return S_OK;
}

HRESULT STDMETHODCALLTYPE wv_remove_host_object(web_view *self, const wchar_t *name) {
  log_call(self, "RemoveHostObjectFromScript", {{"name", utf8(name)}});
  return S_OK;
}

HRESULT STDMETHODCALLTYPE wv_fullscreen(web_view *self, BOOL *out) {
  log_call(self, "get_ContainsFullScreenElement");
  *out = self->fullscreen;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE wv_add_filter(web_view *self, const wchar_t *uri, int context) {
  log_call(self, "AddWebResourceRequestedFilter", {{"uri", utf8(uri)}, {"context", context}});
  self->filters.push_back({uri ? uri : L"", context});
  return S_OK;
}

HRESULT STDMETHODCALLTYPE wv_remove_filter(web_view *self, const wchar_t *uri, int context) {
  log_call(self, "RemoveWebResourceRequestedFilter", {{"uri", utf8(uri)}, {"context", context}});
  std::wstring u = uri ? uri : L"";
  std::erase_if(self->filters, [&](auto &f) { return f.first == u && f.second == context; });
  return S_OK;
}

} // namespace

web_view *make_web_view(controller *owner, int index) {
  namespace w = slots::web_view;
  static void **vtbl =
      make_vtable(w::count, {{w::get_Settings, fn(&wv_get_settings)},
                             {w::get_Source, fn(&wv_get_source)},
                             {w::Navigate, fn(&wv_navigate)},
                             {w::NavigateToString, fn(&wv_navigate_to_string)},
                             add_slot<w::add_NavigationStarting>(),
                             remove_slot<w::add_NavigationStarting>(),
                             add_slot<w::add_ContentLoading>(),
                             remove_slot<w::add_ContentLoading>(),
                             add_slot<w::add_SourceChanged>(),
                             remove_slot<w::add_SourceChanged>(),
                             add_slot<w::add_HistoryChanged>(),
                             remove_slot<w::add_HistoryChanged>(),
                             add_slot<w::add_NavigationCompleted>(),
                             remove_slot<w::add_NavigationCompleted>(),
                             add_slot<w::add_FrameNavigationStarting>(),
                             remove_slot<w::add_FrameNavigationStarting>(),
                             add_slot<w::add_FrameNavigationCompleted>(),
                             remove_slot<w::add_FrameNavigationCompleted>(),
                             add_slot<w::add_ScriptDialogOpening>(),
                             remove_slot<w::add_ScriptDialogOpening>(),
                             add_slot<w::add_PermissionRequested>(),
                             remove_slot<w::add_PermissionRequested>(),
                             add_slot<w::add_ProcessFailed>(),
                             remove_slot<w::add_ProcessFailed>(),
                             {w::AddScriptToExecuteOnDocumentCreated, fn(&wv_add_script)},
                             {w::RemoveScriptToExecuteOnDocumentCreated, fn(&wv_remove_script)},
                             {w::ExecuteScript, fn(&wv_execute_script)},
                             {w::CapturePreview, fn(&wv_capture_preview)},
                             {w::Reload, fn(&wv_reload)},
                             {w::PostWebMessageAsJson, fn(&wv_post_json)},
                             {w::PostWebMessageAsString, fn(&wv_post_string)},
                             add_slot<w::add_WebMessageReceived>(),
                             remove_slot<w::add_WebMessageReceived>(),
                             {w::CallDevToolsProtocolMethod, fn(&wv_call_dev_tools)},
                             {w::get_BrowserProcessId, fn(&wv_process_id)},
                             {w::get_CanGoBack, fn(&wv_false<can_go_back>)},
                             {w::get_CanGoForward, fn(&wv_false<can_go_forward>)},
                             {w::GoBack, fn(&wv_plain<go_back>)},
                             {w::GoForward, fn(&wv_plain<go_forward>)},
                             {w::GetDevToolsProtocolEventReceiver, fn(&wv_dev_tools_receiver)},
                             {w::Stop, fn(&wv_plain<stop>)},
                             add_slot<w::add_NewWindowRequested>(),
                             remove_slot<w::add_NewWindowRequested>(),
                             add_slot<w::add_DocumentTitleChanged>(),
                             remove_slot<w::add_DocumentTitleChanged>(),
                             {w::get_DocumentTitle, fn(&wv_title)},
                             {w::AddHostObjectToScript, fn(&wv_add_host_object)},
                             {w::RemoveHostObjectFromScript, fn(&wv_remove_host_object)},
                             {w::OpenDevToolsWindow, fn(&wv_plain<open_dev_tools>)},
                             add_slot<w::add_ContainsFullScreenElementChanged>(),
                             remove_slot<w::add_ContainsFullScreenElementChanged>(),
                             {w::get_ContainsFullScreenElement, fn(&wv_fullscreen)},
                             add_slot<w::add_WebResourceRequested>(),
                             remove_slot<w::add_WebResourceRequested>(),
                             {w::AddWebResourceRequestedFilter, fn(&wv_add_filter)},
                             {w::RemoveWebResourceRequestedFilter, fn(&wv_remove_filter)},
                             add_slot<w::add_WindowCloseRequested>(),
                             remove_slot<w::add_WindowCloseRequested>()});
  auto *v = new web_view;
  v->vtbl = vtbl;
  v->name = "ICoreWebView2";
  v->iids = {iid::web_view};
  v->view = index;
  v->owner = owner;
  v->prefs = make_settings(index);
  return v;
}

namespace {

// ---- environment ----------------------------------------------------------

HRESULT STDMETHODCALLTYPE env_create_controller(environment *self, HWND parent, void *handler) {
  HWND root = IsWindow(parent) ? GetAncestor(parent, GA_ROOT) : nullptr;
  log_call(self, "CreateCoreWebView2Controller",
           {{"parent", reinterpret_cast<std::uintptr_t>(parent)},
            {"is_window", IsWindow(parent) != 0},
            {"root_title", root ? window_text(root) : ""}});
  if (!handler)
    return E_POINTER;
  add_ref(handler);
  post([self, parent, handler] {
    if (!IsWindow(parent)) {
      call(handler, invoke_slot, HRESULT_FROM_WIN32(ERROR_INVALID_WINDOW_HANDLE),
           static_cast<void *>(nullptr));
      release(handler);
      return;
    }
    controller *c = make_controller(self, parent);
    log_line({{"ev", "controller_ready"},
              {"view", c->view},
              {"parent", reinterpret_cast<std::uintptr_t>(parent)},
              {"root_title", window_text(GetAncestor(parent, GA_ROOT))}});
    call(handler, invoke_slot, S_OK, static_cast<void *>(c)); // we keep our reference
    release(handler);
  });
  return S_OK;
}

HRESULT STDMETHODCALLTYPE env_create_response(environment *self, IStream *content, int status,
                                              const wchar_t *reason, const wchar_t *headers,
                                              void **out) {
  log_call(self, "CreateWebResourceResponse",
           {{"status", status},
            {"reason", utf8(reason)},
            {"headers", utf8(headers)},
            {"has_content", content != nullptr}});
  if (!out)
    return E_POINTER;
  *out = make_response(content, status, reason ? reason : L"", headers ? headers : L"");
  return S_OK;
}

HRESULT STDMETHODCALLTYPE env_version(environment *self, wchar_t **out) {
  log_call(self, "get_BrowserVersionString");
  *out = task_string(L"120.0.2210.91");
  return S_OK;
}

} // namespace

const std::wstring *header_list::find(const std::wstring &name) const {
  for (const auto &[k, v] : items)
    if (CompareStringOrdinal(k.c_str(), -1, name.c_str(), -1, TRUE) == CSTR_EQUAL)
      return &v;
  return nullptr;
}

environment *make_environment() {
  namespace e = slots::environment;
  static void **vtbl =
      make_vtable(e::count, {{e::CreateCoreWebView2Controller, fn(&env_create_controller)},
                             {e::CreateWebResourceResponse, fn(&env_create_response)},
                             {e::get_BrowserVersionString, fn(&env_version)},
                             {e::add_NewBrowserVersionAvailable,
                              fn(&events::add_handler<e::add_NewBrowserVersionAvailable>)},
                             {e::remove_NewBrowserVersionAvailable,
                              fn(&events::remove_handler<e::add_NewBrowserVersionAvailable>)}});
  auto *env = new environment;
  env->vtbl = vtbl;
  env->name = "ICoreWebView2Environment";
  env->iids = {iid::environment};
  return env;
}

} // namespace standin
