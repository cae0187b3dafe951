// Arguments of the events the stand-in raises besides WebResourceRequested:
// web messages, navigations, new windows and process failures.

#include "standin.hpp"
#include "standin_slots.hpp"

namespace standin {

namespace {

struct message_args_obj : object {
  std::wstring source, json_text, text;
  bool is_string = false;
};

HRESULT STDMETHODCALLTYPE ma_source(message_args_obj *self, wchar_t **out) {
  *out = task_string(self->source);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE ma_json(message_args_obj *self, wchar_t **out) {
  *out = task_string(self->json_text);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE ma_string(message_args_obj *self, wchar_t **out) {
  if (!self->is_string) {
    *out = nullptr;
    return E_INVALIDARG;
  }
  *out = task_string(self->text);
  return S_OK;
}

struct navigation_args_obj : object {
  std::wstring uri;
  BOOL user = FALSE;
  BOOL cancel = FALSE;
  std::uint64_t id = 0;
};

HRESULT STDMETHODCALLTYPE na_uri(navigation_args_obj *self, wchar_t **out) {
  *out = task_string(self->uri);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE na_user(navigation_args_obj *self, BOOL *out) {
  *out = self->user;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE na_redirected(navigation_args_obj *, BOOL *out) {
  *out = FALSE;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE na_headers(navigation_args_obj *self, void **out) {
  *out = make_request_headers({}, self->view);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE na_get_cancel(navigation_args_obj *self, BOOL *out) {
  *out = self->cancel;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE na_put_cancel(navigation_args_obj *self, BOOL cancel) {
  self->cancel = cancel;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE na_id(navigation_args_obj *self, std::uint64_t *out) {
  *out = self->id;
  return S_OK;
}

struct new_window_args_obj : object {
  std::wstring uri;
  BOOL user = FALSE;
  BOOL handled = FALSE;
  void *new_window = nullptr;
};

void destroy_new_window_args(object *o) {
  auto *a = static_cast<new_window_args_obj *>(o);
  drop(a->new_window);
  delete a;
}

HRESULT STDMETHODCALLTYPE nw_uri(new_window_args_obj *self, wchar_t **out) {
  *out = task_string(self->uri);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE nw_put_window(new_window_args_obj *self, void *view) {
  if (view)
    add_ref(view);
  drop(self->new_window);
  self->new_window = view;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE nw_get_window(new_window_args_obj *self, void **out) {
  if (self->new_window)
    add_ref(self->new_window);
  *out = self->new_window;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE nw_put_handled(new_window_args_obj *self, BOOL handled) {
  self->handled = handled;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE nw_get_handled(new_window_args_obj *self, BOOL *out) {
  *out = self->handled;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE nw_user(new_window_args_obj *self, BOOL *out) {
  *out = self->user;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE nw_deferral(new_window_args_obj *self, void **out) {
  *out = make_deferral(nullptr, self->view);
  return S_OK;
}

struct process_failed_args_obj : object {
  int kind = 0;
};

HRESULT STDMETHODCALLTYPE pf_kind(process_failed_args_obj *self, int *out) {
  *out = self->kind;
  return S_OK;
}

} // namespace

object *make_message_args(const std::wstring &source, const std::wstring &json_text,
                          const std::wstring *as_string) {
  namespace m = slots::message_args;
  static void **vtbl = make_vtable(m::count, {{m::get_Source, fn(&ma_source)},
                                              {m::get_WebMessageAsJson, fn(&ma_json)},
                                              {m::TryGetWebMessageAsString, fn(&ma_string)}});
  auto *a = new_object<message_args_obj>(vtbl, "ICoreWebView2WebMessageReceivedEventArgs",
                                         iid::message_args);
  a->source = source;
  a->json_text = json_text;
  a->is_string = as_string != nullptr;
  if (as_string)
    a->text = *as_string;
  return a;
}

object *make_navigation_args(const std::wstring &uri, bool user_initiated) {
  namespace n = slots::navigation_args;
  static void **vtbl = make_vtable(n::count, {{n::get_Uri, fn(&na_uri)},
                                              {n::get_IsUserInitiated, fn(&na_user)},
                                              {n::get_IsRedirected, fn(&na_redirected)},
                                              {n::get_RequestHeaders, fn(&na_headers)},
                                              {n::get_Cancel, fn(&na_get_cancel)},
                                              {n::put_Cancel, fn(&na_put_cancel)},
                                              {n::get_NavigationId, fn(&na_id)}});
  static std::uint64_t next_id = 1;
  auto *a = new_object<navigation_args_obj>(vtbl, "ICoreWebView2NavigationStartingEventArgs",
                                            iid::navigation_args);
  a->uri = uri;
  a->user = user_initiated;
  a->id = next_id++;
  return a;
}

BOOL navigation_cancelled(object *args) { return static_cast<navigation_args_obj *>(args)->cancel; }

object *make_new_window_args(const std::wstring &uri, bool user_initiated) {
  namespace n = slots::new_window_args;
  static void **vtbl = make_vtable(n::count, {{n::get_Uri, fn(&nw_uri)},
                                              {n::put_NewWindow, fn(&nw_put_window)},
                                              {n::get_NewWindow, fn(&nw_get_window)},
                                              {n::put_Handled, fn(&nw_put_handled)},
                                              {n::get_Handled, fn(&nw_get_handled)},
                                              {n::get_IsUserInitiated, fn(&nw_user)},
                                              {n::GetDeferral, fn(&nw_deferral)}});
  auto *a = new_object<new_window_args_obj>(vtbl, "ICoreWebView2NewWindowRequestedEventArgs",
                                            iid::new_window_args);
  a->destroy = &destroy_new_window_args;
  a->uri = uri;
  a->user = user_initiated;
  return a;
}

json new_window_outcome(object *args) {
  auto *a = static_cast<new_window_args_obj *>(args);
  return {{"handled", a->handled != 0}, {"new_window_set", a->new_window != nullptr}};
}

object *make_process_failed_args(int kind) {
  namespace p = slots::process_failed_args;
  static void **vtbl = make_vtable(p::count, {{p::get_ProcessFailedKind, fn(&pf_kind)}});
  auto *a = new_object<process_failed_args_obj>(vtbl, "ICoreWebView2ProcessFailedEventArgs",
                                                iid::process_failed_args);
  a->kind = kind;
  return a;
}

} // namespace standin
