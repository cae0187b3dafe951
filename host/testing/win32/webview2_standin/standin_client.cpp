// A tiny WebView2 client that proves the stand-in on its own: it finds the
// runtime through the registry, opens one window "Standin Client", serves
// http://app.localhost/* with a fixed page, echoes web messages and posts
// dropped paths to the page. It calls every interface by slot number.

#include <ole2.h>
#include <shellapi.h>
#include <shlwapi.h>
#include <windows.h>

#include <functional>
#include <string>

namespace {

template <class... A> HRESULT call(void *obj, int slot, A... args) {
  using fn = HRESULT(STDMETHODCALLTYPE *)(void *, A...);
  return reinterpret_cast<fn>((*static_cast<void ***>(obj))[slot])(obj, args...);
}

// A handler: IUnknown and Invoke (slot 3) with two pointer-sized arguments.
struct handler {
  void **vtbl;
  long refs = 1;
  std::function<void(std::uintptr_t, void *)> on_invoke;
};

HRESULT STDMETHODCALLTYPE h_query(handler *self, REFIID, void **out) {
  ++self->refs;
  *out = self;
  return S_OK;
}
ULONG STDMETHODCALLTYPE h_add_ref(handler *self) { return ++self->refs; }
ULONG STDMETHODCALLTYPE h_release(handler *self) { return --self->refs; }
HRESULT STDMETHODCALLTYPE h_invoke(handler *self, std::uintptr_t a, void *b) {
  self->on_invoke(a, b);
  return S_OK;
}
void *handler_vtbl[] = {reinterpret_cast<void *>(&h_query), reinterpret_cast<void *>(&h_add_ref),
                        reinterpret_cast<void *>(&h_release), reinterpret_cast<void *>(&h_invoke)};

handler *make_handler(std::function<void(std::uintptr_t, void *)> f) {
  return new handler{handler_vtbl, 1, std::move(f)};
}

void *g_env = nullptr, *g_controller = nullptr, *g_view = nullptr;
HWND g_window = nullptr;

void post_json(const std::wstring &text) {
  if (g_view)
    call(g_view, 32, text.c_str()); // PostWebMessageAsJson
}

std::wstring escaped(const std::wstring &s) {
  std::wstring out;
  for (wchar_t c : s) {
    if (c == L'\\' || c == L'"')
      out += L'\\';
    out += c;
  }
  return out;
}

class drop_target : public IDropTarget {
public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **out) override {
    *out = (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropTarget)) ? this : nullptr;
    return *out ? S_OK : E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject *data, DWORD, POINTL, DWORD *effect) override {
    m_paths.clear();
    FORMATETC f{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM m{};
    if (SUCCEEDED(data->GetData(&f, &m))) {
      auto drop = static_cast<HDROP>(GlobalLock(m.hGlobal));
      UINT n = DragQueryFileW(drop, 0xffffffff, nullptr, 0);
      for (UINT i = 0; i < n; ++i) {
        wchar_t path[MAX_PATH];
        DragQueryFileW(drop, i, path, MAX_PATH);
        m_paths += (m_paths.empty() ? L"\"" : L",\"") + escaped(path) + L"\"";
      }
      GlobalUnlock(m.hGlobal);
      ReleaseStgMedium(&m);
    }
    *effect = DROPEFFECT_COPY;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD *effect) override {
    *effect = DROPEFFECT_COPY;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject *, DWORD, POINTL, DWORD *effect) override {
    post_json(L"{\"event\":\"drag-drop\",\"payload\":{\"paths\":[" + m_paths + L"]}}");
    *effect = DROPEFFECT_COPY;
    return S_OK;
  }

private:
  std::wstring m_paths;
};
drop_target g_drop;

void on_request(void *args) {
  void *request = nullptr, *response = nullptr;
  call(args, 3, &request); // get_Request
  wchar_t *uri = nullptr;
  call(request, 3, &uri); // get_Uri
  std::string body = "<!doctype html><title>client</title>";
  IStream *stream = SHCreateMemStream(reinterpret_cast<const BYTE *>(body.data()),
                                      static_cast<UINT>(body.size()));
  call(g_env, 4, stream, 200, L"OK", // CreateWebResourceResponse
       L"Content-Type: text/html\r\nContent-Security-Policy: default-src 'self'", &response);
  call(args, 5, response); // put_Response
  stream->Release();
  CoTaskMemFree(uri);
}

void on_controller(std::uintptr_t hr, void *controller) {
  if (FAILED(static_cast<HRESULT>(hr)))
    return;
  g_controller = controller;
  call(controller, 25, &g_view); // get_CoreWebView2
  RECT r;
  GetClientRect(g_window, &r);
  call(controller, 6, r); // put_Bounds
  const GUID iid_controller4 = {
      0x97d418d5, 0xa426, 0x4e49, {0xa1, 0x51, 0xe1, 0xa1, 0x0f, 0x32, 0x7d, 0x9e}};
  void *c4 = nullptr;
  if (SUCCEEDED(call(controller, 0, &iid_controller4, &c4)))
    call(c4, 37, FALSE); // put_AllowExternalDrop
  void *settings = nullptr;
  call(g_view, 3, &settings);                     // get_Settings
  call(settings, 10, FALSE);                      // put_IsStatusBarEnabled
  call(g_view, 57, L"http://app.localhost/*", 0); // AddWebResourceRequestedFilter
  std::int64_t token = 0;
  call(g_view, 55, make_handler([](std::uintptr_t, void *args) { on_request(args); }), &token);
  call(g_view, 27, L"window.key = \"k1\";", make_handler([](std::uintptr_t, void *) {}));
  call(g_view, 34, // add_WebMessageReceived
       make_handler([](std::uintptr_t, void *args) {
         wchar_t *text = nullptr;
         call(args, 4, &text); // get_WebMessageAsJson
         post_json(std::wstring(L"{\"echo\":") + text + L"}");
         CoTaskMemFree(text);
       }),
       &token);
  call(g_view, 5, L"http://app.localhost/index.html"); // Navigate
}

LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CLOSE) {
    if (g_controller)
      call(g_controller, 24); // Close
    DestroyWindow(hwnd);
    return 0;
  }
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

std::wstring runtime_dll() {
  const wchar_t *key = L"SOFTWARE\\Microsoft\\EdgeUpdate\\Clients\\"
                       L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
  wchar_t pv[64] = {}, location[MAX_PATH] = {};
  DWORD size = sizeof pv;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, key, L"pv", RRF_RT_REG_SZ | RRF_SUBKEY_WOW6432KEY, nullptr,
                   pv, &size) != ERROR_SUCCESS)
    return {};
  size = sizeof location;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, key, L"location", RRF_RT_REG_SZ | RRF_SUBKEY_WOW6432KEY,
                   nullptr, location, &size) != ERROR_SUCCESS)
    ExpandEnvironmentStringsW(L"%ProgramFiles(x86)%\\Microsoft\\EdgeWebView\\Application", location,
                              MAX_PATH);
  return std::wstring(location) + L"\\" + pv + L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  OleInitialize(nullptr);
  using create_fn = HRESULT(STDAPICALLTYPE *)(bool, int, PCWSTR, IUnknown *, void *);
  HMODULE dll = LoadLibraryW(runtime_dll().c_str());
  auto create = dll ? reinterpret_cast<create_fn>(reinterpret_cast<void *>(
                          GetProcAddress(dll, "CreateWebViewEnvironmentWithOptionsInternal")))
                    : nullptr;
  if (!create) {
    MessageBoxW(nullptr, L"Could not find the WebView2 Runtime.", L"Error", MB_ICONERROR);
    return 101;
  }
  WNDCLASSW wc{};
  wc.lpfnWndProc = window_proc;
  wc.hInstance = instance;
  wc.lpszClassName = L"StandinClient";
  RegisterClassW(&wc);
  g_window =
      CreateWindowExW(0, wc.lpszClassName, L"Standin Client", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                      CW_USEDEFAULT, 640, 480, nullptr, nullptr, instance, nullptr);
  ShowWindow(g_window, SW_SHOW);
  RegisterDragDrop(g_window, &g_drop);
  create(true, 0, L"C:\\standin-client-data", nullptr,
         make_handler([](std::uintptr_t hr, void *env) {
           if (FAILED(static_cast<HRESULT>(hr)))
             return;
           g_env = env;
           call(env, 3, g_window, make_handler(on_controller)); // CreateCoreWebView2Controller
         }));
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  RevokeDragDrop(g_window);
  OleUninitialize();
  return 0;
}
