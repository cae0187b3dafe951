#pragma once
// Event registration shared by the objects that raise events: add_X and
// remove_X of every event, by the slot of add_X (remove_X is the next slot).

#include <string>

#include "standin.hpp"
#include "standin_slots.hpp"

namespace standin::events {

inline const char *event_name(const char *iface, int add_slot) {
  namespace w = slots::web_view;
  namespace c = slots::controller;
  static const std::map<int, const char *> view_events = {
      {w::add_NavigationStarting, "NavigationStarting"},
      {w::add_ContentLoading, "ContentLoading"},
      {w::add_SourceChanged, "SourceChanged"},
      {w::add_HistoryChanged, "HistoryChanged"},
      {w::add_NavigationCompleted, "NavigationCompleted"},
      {w::add_FrameNavigationStarting, "FrameNavigationStarting"},
      {w::add_FrameNavigationCompleted, "FrameNavigationCompleted"},
      {w::add_ScriptDialogOpening, "ScriptDialogOpening"},
      {w::add_PermissionRequested, "PermissionRequested"},
      {w::add_ProcessFailed, "ProcessFailed"},
      {w::add_WebMessageReceived, "WebMessageReceived"},
      {w::add_NewWindowRequested, "NewWindowRequested"},
      {w::add_DocumentTitleChanged, "DocumentTitleChanged"},
      {w::add_ContainsFullScreenElementChanged, "ContainsFullScreenElementChanged"},
      {w::add_WebResourceRequested, "WebResourceRequested"},
      {w::add_WindowCloseRequested, "WindowCloseRequested"},
  };
  static const std::map<int, const char *> controller_events = {
      {c::add_ZoomFactorChanged, "ZoomFactorChanged"},
      {c::add_MoveFocusRequested, "MoveFocusRequested"},
      {c::add_GotFocus, "GotFocus"},
      {c::add_LostFocus, "LostFocus"},
      {c::add_AcceleratorKeyPressed, "AcceleratorKeyPressed"},
      {c::add_RasterizationScaleChanged, "RasterizationScaleChanged"},
  };
  const auto &table = std::string(iface) == "ICoreWebView2" ? view_events : controller_events;
  auto it = table.find(add_slot);
  return it != table.end() ? it->second : "NewBrowserVersionAvailable";
}

inline std::int64_t next_token = 1;

template <int Add>
HRESULT STDMETHODCALLTYPE add_handler(source *self, void *handler, std::int64_t *token) {
  std::string name = std::string("add_") + event_name(self->name, Add);
  log_call(self, name.c_str());
  if (!handler || !token)
    return E_INVALIDARG;
  add_ref(handler);
  *token = next_token++;
  self->handlers[Add].push_back({*token, handler});
  return S_OK;
}

template <int Add> HRESULT STDMETHODCALLTYPE remove_handler(source *self, std::int64_t token) {
  std::string name = std::string("remove_") + event_name(self->name, Add);
  log_call(self, name.c_str());
  auto &list = self->handlers[Add];
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->first == token) {
      void *h = it->second;
      list.erase(it);
      release(h);
      break;
    }
  }
  return S_OK;
}

template <int Add> slot add_slot() { return {Add, fn(&add_handler<Add>)}; }
template <int Add> slot remove_slot() { return {Add + 1, fn(&remove_handler<Add>)}; }

} // namespace standin::events
