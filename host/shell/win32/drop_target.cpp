#include "drop_target.hpp"

#include <ole2.h>
#include <shellapi.h>

#include <vector>

#include "win32_shell.hpp"

namespace quillfern::shell::win32 {

using platform::win32::narrow;

namespace {

std::vector<std::string> dropped_paths(IDataObject *data) {
  std::vector<std::string> out;
  FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  if (!data || FAILED(data->GetData(&format, &medium)))
    return out;
  if (auto drop = static_cast<HDROP>(::GlobalLock(medium.hGlobal))) {
    UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
      UINT n = ::DragQueryFileW(drop, i, nullptr, 0);
      std::wstring path(n + 1, L'\0');
      n = ::DragQueryFileW(drop, i, path.data(), n + 1);
      path.resize(n);
      out.push_back(narrow(path));
    }
    ::GlobalUnlock(medium.hGlobal);
  }
  ::ReleaseStgMedium(&medium);
  return out;
}

} // namespace

class drop_target final : public com_object<drop_target, IDropTarget> {
public:
  drop_target(win32_shell &shell, std::string label, HWND hwnd)
      : m_shell(shell), m_label(std::move(label)), m_hwnd(hwnd) {}

  bool implements(REFIID riid) const { return IsEqualIID(riid, IID_IDropTarget); }

  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject *data, DWORD, POINTL at,
                                      DWORD *effect) override {
    m_paths = dropped_paths(data);
    m_active = !m_paths.empty();
    if (m_active)
      m_shell.emit_to(m_label, "drag-enter", {{"paths", m_paths}, {"position", position(at)}});
    *effect = m_active ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL at, DWORD *effect) override {
    if (m_active)
      m_shell.emit_to(m_label, "drag-over", {{"position", position(at)}});
    *effect = m_active ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override {
    if (m_active)
      m_shell.emit_to(m_label, "drag-leave", nullptr);
    m_active = false;
    m_paths.clear();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject *data, DWORD, POINTL at, DWORD *effect) override {
    std::vector<std::string> paths = dropped_paths(data);
    if (paths.empty())
      paths = m_paths;
    if (!paths.empty())
      m_shell.emit_to(m_label, "drag-drop", {{"paths", paths}, {"position", position(at)}});
    *effect = paths.empty() ? DROPEFFECT_NONE : DROPEFFECT_COPY;
    m_active = false;
    m_paths.clear();
    return S_OK;
  }

private:
  /// Screen pixels to the window's client area, in logical pixels.
  json position(POINTL at) const {
    POINT p{at.x, at.y};
    ::ScreenToClient(m_hwnd, &p);
    double scale = m_shell.scale_of(m_hwnd);
    return {{"x", static_cast<int>(p.x / scale)}, {"y", static_cast<int>(p.y / scale)}};
  }

  win32_shell &m_shell;
  std::string m_label;
  HWND m_hwnd;
  bool m_active = false;
  std::vector<std::string> m_paths;
};

drop_target *attach_drop_target(win32_shell &shell, const std::string &label, HWND hwnd) {
  auto *target = new drop_target(shell, label, hwnd);
  if (FAILED(::RegisterDragDrop(hwnd, target))) {
    target->Release();
    return nullptr;
  }
  return target;
}

void detach_drop_target(drop_target *target, HWND hwnd) {
  if (!target)
    return;
  ::RevokeDragDrop(hwnd);
  target->Release();
}

} // namespace quillfern::shell::win32
