// Controllers: the web view's own child window in the program's window, its
// bounds, visibility and focus, and whether it takes external drops itself.

#include "standin.hpp"
#include "standin_events.hpp"
#include "standin_slots.hpp"

namespace standin {

namespace {

using events::add_slot;
using events::remove_slot;

json rect_json(const RECT &r) {
  return {{"left", r.left}, {"top", r.top}, {"right", r.right}, {"bottom", r.bottom}};
}

HRESULT STDMETHODCALLTYPE c_get_visible(controller *self, BOOL *out) {
  log_call(self, "get_IsVisible");
  *out = self->visible;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE c_put_visible(controller *self, BOOL value) {
  log_call(self, "put_IsVisible", {{"value", value != 0}});
  self->visible = value;
  if (self->window)
    ShowWindow(self->window, value ? SW_SHOWNA : SW_HIDE);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE c_get_bounds(controller *self, RECT *out) {
  log_call(self, "get_Bounds");
  *out = self->bounds;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE c_put_bounds(controller *self, RECT bounds) {
  log_call(self, "put_Bounds", {{"bounds", rect_json(bounds)}});
  self->bounds = bounds;
  if (self->window)
    MoveWindow(self->window, bounds.left, bounds.top, bounds.right - bounds.left,
               bounds.bottom - bounds.top, TRUE);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE c_get_zoom(controller *self, double *out) {
  log_call(self, "get_ZoomFactor");
  *out = self->zoom;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE c_put_zoom(controller *self, double zoom) {
  log_call(self, "put_ZoomFactor", {{"value", zoom}});
  self->zoom = zoom;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE c_bounds_and_zoom(controller *self, RECT bounds, double zoom) {
  log_call(self, "SetBoundsAndZoomFactor", {{"bounds", rect_json(bounds)}, {"zoom", zoom}});
  c_put_bounds(self, bounds);
  self->zoom = zoom;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE c_move_focus(controller *self, int reason) {
  log_call(self, "MoveFocus", {{"reason", reason}});
  if (self->window)
    SetFocus(self->window);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE c_get_parent(controller *self, HWND *out) {
  log_call(self, "get_ParentWindow");
  *out = self->parent;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE c_put_parent(controller *self, HWND parent) {
  log_call(self, "put_ParentWindow", {{"parent", reinterpret_cast<std::uintptr_t>(parent)}});
  self->parent = parent;
  if (self->window)
    SetParent(self->window, parent);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE c_notify_position(controller *self) {
  log_call(self, "NotifyParentWindowPositionChanged");
  return S_OK;
}

HRESULT STDMETHODCALLTYPE c_close(controller *self) {
  log_call(self, "Close");
  if (self->window)
    DestroyWindow(self->window);
  self->window = nullptr;
  self->closed = true;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE c_get_web_view(controller *self, void **out) {
  log_call(self, "get_CoreWebView2");
  add_ref(self->web);
  *out = self->web;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE c_get_color(controller *self, UINT32 *out) {
  log_call(self, "get_DefaultBackgroundColor");
  *out = 0xffffffff;
  return S_OK;
}

// COREWEBVIEW2_COLOR is four bytes (A, R, G, B), passed in a register.
HRESULT STDMETHODCALLTYPE c_put_color(controller *self, UINT32 argb_bytes) {
  log_call(self, "put_DefaultBackgroundColor",
           {{"a", argb_bytes & 0xff},
            {"r", (argb_bytes >> 8) & 0xff},
            {"g", (argb_bytes >> 16) & 0xff},
            {"b", (argb_bytes >> 24) & 0xff}});
  return S_OK;
}

HRESULT STDMETHODCALLTYPE c_get_scale(controller *self, double *out) {
  log_call(self, "get_RasterizationScale");
  *out = 1.0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE c_put_scale(controller *self, double value) {
  log_call(self, "put_RasterizationScale", {{"value", value}});
  return S_OK;
}

HRESULT STDMETHODCALLTYPE c_get_detect(controller *self, BOOL *out) {
  log_call(self, "get_ShouldDetectMonitorScaleChanges");
  *out = TRUE;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE c_put_detect(controller *self, BOOL value) {
  log_call(self, "put_ShouldDetectMonitorScaleChanges", {{"value", value != 0}});
  return S_OK;
}

HRESULT STDMETHODCALLTYPE c_get_bounds_mode(controller *self, int *out) {
  log_call(self, "get_BoundsMode");
  *out = 0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE c_put_bounds_mode(controller *self, int value) {
  log_call(self, "put_BoundsMode", {{"value", value}});
  return S_OK;
}

HRESULT STDMETHODCALLTYPE c_get_drop(controller *self, BOOL *out) {
  log_call(self, "get_AllowExternalDrop");
  *out = self->allow_external_drop;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE c_put_drop(controller *self, BOOL value) {
  log_call(self, "put_AllowExternalDrop", {{"value", value != 0}});
  self->allow_external_drop = value;
  return S_OK;
}

LRESULT CALLBACK view_window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_ERASEBKGND) {
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(reinterpret_cast<HDC>(wp), &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    return 1;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

HWND make_view_window(HWND parent) {
  static const bool registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = view_window_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"StandinWebViewWindow";
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    return RegisterClassW(&wc) != 0;
  }();
  (void)registered;
  return CreateWindowExW(0, L"StandinWebViewWindow", L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                         0, 0, 0, 0, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
}

} // namespace

controller *make_controller(environment *env, HWND parent) {
  namespace cs = slots::controller;
  static void **vtbl =
      make_vtable(cs::count, {{cs::get_IsVisible, fn(&c_get_visible)},
                              {cs::put_IsVisible, fn(&c_put_visible)},
                              {cs::get_Bounds, fn(&c_get_bounds)},
                              {cs::put_Bounds, fn(&c_put_bounds)},
                              {cs::get_ZoomFactor, fn(&c_get_zoom)},
                              {cs::put_ZoomFactor, fn(&c_put_zoom)},
                              add_slot<cs::add_ZoomFactorChanged>(),
                              remove_slot<cs::add_ZoomFactorChanged>(),
                              {cs::SetBoundsAndZoomFactor, fn(&c_bounds_and_zoom)},
                              {cs::MoveFocus, fn(&c_move_focus)},
                              add_slot<cs::add_MoveFocusRequested>(),
                              remove_slot<cs::add_MoveFocusRequested>(),
                              add_slot<cs::add_GotFocus>(),
                              remove_slot<cs::add_GotFocus>(),
                              add_slot<cs::add_LostFocus>(),
                              remove_slot<cs::add_LostFocus>(),
                              add_slot<cs::add_AcceleratorKeyPressed>(),
                              remove_slot<cs::add_AcceleratorKeyPressed>(),
                              {cs::get_ParentWindow, fn(&c_get_parent)},
                              {cs::put_ParentWindow, fn(&c_put_parent)},
                              {cs::NotifyParentWindowPositionChanged, fn(&c_notify_position)},
                              {cs::Close, fn(&c_close)},
                              {cs::get_CoreWebView2, fn(&c_get_web_view)},
                              {cs::get_DefaultBackgroundColor, fn(&c_get_color)},
                              {cs::put_DefaultBackgroundColor, fn(&c_put_color)},
                              {cs::get_RasterizationScale, fn(&c_get_scale)},
                              {cs::put_RasterizationScale, fn(&c_put_scale)},
                              {cs::get_ShouldDetectMonitorScaleChanges, fn(&c_get_detect)},
                              {cs::put_ShouldDetectMonitorScaleChanges, fn(&c_put_detect)},
                              add_slot<cs::add_RasterizationScaleChanged>(),
                              remove_slot<cs::add_RasterizationScaleChanged>(),
                              {cs::get_BoundsMode, fn(&c_get_bounds_mode)},
                              {cs::put_BoundsMode, fn(&c_put_bounds_mode)},
                              {cs::get_AllowExternalDrop, fn(&c_get_drop)},
                              {cs::put_AllowExternalDrop, fn(&c_put_drop)}});
  runtime &r = state();
  auto *c = new controller;
  c->vtbl = vtbl;
  c->name = "ICoreWebView2Controller";
  c->iids = {iid::controller, iid::controller2, iid::controller3, iid::controller4};
  c->view = static_cast<int>(r.views.size());
  c->env = env;
  c->parent = parent;
  c->window = make_view_window(parent);
  c->web = make_web_view(c, c->view);
  r.views.push_back(c);
  return c;
}

} // namespace standin
