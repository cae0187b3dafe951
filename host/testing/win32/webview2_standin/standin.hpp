#pragma once
// A stand-in for the WebView2 runtime's EmbeddedBrowserWebView.dll, for tests
// under Wine. It records every call the program makes (STANDIN_LOG) and acts
// out the page's side from commands (STANDIN_COMMANDS): requests, web
// messages, file drops, process failures, closes. Interface IDs and slot
// numbers are Microsoft's, from WebView2.idl; no declaration of ours is used.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "com_support.hpp"
#include "standin_log.hpp"

namespace standin {

/// Stable interface IDs (1.0.622.22 on).
namespace iid {
inline const GUID environment = guid("b96d755e-0319-4e92-a296-23436f46a1fc");
inline const GUID environment_options = guid("2fde08a8-1e9a-4766-8c05-95a9ceb9d1c5");
inline const GUID controller = guid("4d00c0d1-9434-4eb6-8078-8697a560334f");
inline const GUID controller2 = guid("c979903e-d4ca-4228-92eb-47ee3fa96eab");
inline const GUID controller3 = guid("f9614724-5d2b-41dc-aef7-73d62b51543b");
inline const GUID controller4 = guid("97d418d5-a426-4e49-a151-e1a10f327d9e");
inline const GUID web_view = guid("76eceacb-0462-4d94-ac83-423a6793775e");
inline const GUID settings = guid("e562e4f0-d7fa-43ac-8d71-c05150499f00");
inline const GUID settings2 = guid("ee9a0f68-f46c-4e32-ac23-ef8cac224d2a");
inline const GUID settings3 = guid("fdb5ab74-af33-4854-84f0-0a631deb5eba");
inline const GUID resource_requested_args = guid("453e667f-12c7-49d4-be6d-ddbe7956f57a");
inline const GUID resource_request = guid("97055cd4-512c-4264-8b5f-e3f446cea6a5");
inline const GUID resource_response = guid("aafcc94f-fa27-48fd-97df-830ef75aaec9");
inline const GUID request_headers = guid("e86cac0e-5523-465c-b536-8fb9fc8c8c60");
inline const GUID response_headers = guid("03c5ff5a-9b45-4a88-881c-89a9f328619c");
inline const GUID headers_iterator = guid("0702fc30-f43b-47bb-ab52-a42cb552ad9f");
inline const GUID deferral = guid("c10e7f7b-b585-46f0-a623-8befbf3e4ee0");
inline const GUID message_args = guid("0f99a40c-e962-4207-9e92-e3d542eff849");
inline const GUID navigation_args = guid("5b495469-e119-438a-9b18-7604f25f2e49");
inline const GUID new_window_args = guid("34acb11c-fc37-4418-9132-f9c21d1eafb9");
inline const GUID process_failed_args = guid("8155a9a4-1474-4a86-8cae-151b0fa6b8ca");
} // namespace iid

/// Every handler's Invoke is slot 3 (after IUnknown's three).
constexpr int invoke_slot = 3;

/// An object that raises events: handlers by the slot of their add_ method.
struct source : object {
  std::map<int, std::vector<std::pair<std::int64_t, void *>>> handlers;
};

struct header_list {
  std::vector<std::pair<std::wstring, std::wstring>> items;
  const std::wstring *find(const std::wstring &name) const; // any case
};

struct web_view;
struct environment;

struct controller : source {
  environment *env = nullptr;
  web_view *web = nullptr;
  HWND parent = nullptr;
  HWND window = nullptr; // the web view's own child window
  RECT bounds{};
  BOOL visible = TRUE;
  BOOL allow_external_drop = TRUE;
  double zoom = 1.0;
  bool closed = false;
};

struct settings : object {
  std::map<int, BOOL> values; // by property index (get_ slot = 3 + 2 * index)
  std::wstring user_agent = L"Mozilla/5.0 (Windows NT 10.0; Win64; x64) Edg/120.0.2210.91";
};

struct web_view : source {
  controller *owner = nullptr;
  settings *prefs = nullptr;
  std::vector<std::pair<std::wstring, int>> filters;          // uri pattern, context
  std::vector<std::pair<std::wstring, std::wstring>> scripts; // id, text
  std::wstring uri;
  BOOL fullscreen = FALSE;
  int next_script = 1;
};

struct environment : source {};

/// The runtime's state; everything runs on the thread that created it.
struct runtime {
  environment *env = nullptr;
  std::vector<controller *> views;
  HWND pump = nullptr; // message-only window of the stand-in
};
runtime &state();

/// Runs `task` later on the program's thread, from its message loop.
void post(std::function<void()> task);
/// Invokes every handler of `src` added through slot `add_slot`.
void fire(source *src, int add_slot, void *sender, void *args);

environment *make_environment();
controller *make_controller(environment *env, HWND parent);
web_view *make_web_view(controller *owner, int index);

template <class T> void delete_object(object *o) { delete static_cast<T *>(o); }

/// A new object of type T (derived from `object`) that answers `id`.
template <class T> T *new_object(void **vtbl, const char *name, GUID id, int view = -1) {
  auto *o = new T;
  o->vtbl = vtbl;
  o->name = name;
  o->iids = {id};
  o->destroy = &delete_object<T>;
  o->view = view;
  return o;
}

// Objects of requests and events (standin_web.cpp, standin_event_args.cpp).
object *make_request_headers(header_list list, int view);
object *make_deferral(std::function<void()> on_complete, int view);
object *make_request_args(const std::wstring &uri, const std::wstring &method, header_list headers,
                          const std::string &body, int context, std::function<void(object *)> done);
/// Whether a handler took a deferral; `done` then runs at its completion.
bool request_deferred(object *request_args);
/// The response the program set, or null.
void *response_of(object *request_args);
object *make_response(IStream *content, int status, const std::wstring &reason,
                      const std::wstring &headers);
/// Reads a response: status, reason, headers and the whole stream (its bytes
/// in the record up to `max_body`).
json read_response(void *response, std::size_t max_body);
object *make_message_args(const std::wstring &source, const std::wstring &json_text,
                          const std::wstring *as_string);
object *make_navigation_args(const std::wstring &uri, bool user_initiated);
BOOL navigation_cancelled(object *args);
object *make_new_window_args(const std::wstring &uri, bool user_initiated);
json new_window_outcome(object *args);
object *make_process_failed_args(int kind);

/// Runs one scenario command (standin_actions.cpp).
void run_command(const json &command);
/// Glob match of a web resource filter ('*' and '?', '\' escapes).
bool filter_matches(const std::wstring &pattern, const std::wstring &uri);

} // namespace standin
