// Scenario commands: what the page, the user or the browser process would do.
// Each command is one JSON line; its outcome goes to the record with the
// command's "tag".

#include <ole2.h>
#include <shlobj.h>

#include "standin.hpp"
#include "standin_slots.hpp"

namespace standin {

namespace {

namespace w = slots::web_view;

controller *view_at(const json &cmd) {
  int index = cmd.value("view", 0);
  auto &views = state().views;
  if (index < 0 || index >= static_cast<int>(views.size()))
    throw std::runtime_error("no web view " + std::to_string(index));
  return views[index];
}

json outcome(const json &cmd, const char *ev) {
  return {{"ev", ev}, {"tag", cmd.value("tag", "")}, {"view", cmd.value("view", 0)}};
}

header_list headers_of(const json &cmd) {
  header_list out;
  if (cmd.contains("headers"))
    for (auto &[k, v] : cmd["headers"].items())
      out.items.push_back({wide(k), wide(v.get<std::string>())});
  return out;
}

void simulate_request(const json &cmd) {
  controller *c = view_at(cmd);
  web_view *v = c->web;
  std::wstring uri = wide(cmd.at("uri").get<std::string>());
  int context = cmd.value("context", 0);
  bool filtered = false;
  for (const auto &[pattern, ctx] : v->filters)
    filtered = filtered || (filter_matches(pattern, uri) && (ctx == 0 || ctx == context));
  json base = outcome(cmd, "response");
  base["uri"] = cmd["uri"];
  if (!filtered) { // no filter: the request would go to the network
    base["intercepted"] = false;
    log_line(base);
    return;
  }
  std::size_t max_body = cmd.value("max_body", std::size_t{1} << 20);
  auto finish = [base, max_body](object *args) mutable {
    void *response = response_of(args);
    base["intercepted"] = true;
    base["response"] = response ? read_response(response, max_body) : json(nullptr);
    log_line(base);
  };
  object *args = make_request_args(uri, wide(cmd.value("method", "GET")), headers_of(cmd),
                                   cmd.value("body", ""), context, finish);
  fire(v, w::add_WebResourceRequested, v, args);
  if (!request_deferred(args))
    finish(args);
  release(args);
}

void send_message(const json &cmd) {
  controller *c = view_at(cmd);
  web_view *v = c->web;
  json line = outcome(cmd, "message_sent");
  auto put = v->prefs->values.find(1);                 // IsWebMessageEnabled, the second property
  if (put != v->prefs->values.end() && !put->second) { // the page's postMessage does nothing then
    line["delivered"] = false;
    log_line(line);
    return;
  }
  std::wstring source = wide(cmd.value("source", "http://app.localhost/index.html"));
  object *args;
  if (cmd.contains("string")) {
    std::wstring text = wide(cmd["string"].get<std::string>());
    args = make_message_args(source, wide(cmd["string"].dump()), &text);
  } else {
    args = make_message_args(source, wide(cmd.at("json").dump()), nullptr);
  }
  fire(v, w::add_WebMessageReceived, v, args);
  release(args);
  line["delivered"] = true;
  log_line(line);
}

// Files dragged from a file manager, offering CF_HDROP.
class file_data : public IDataObject {
public:
  explicit file_data(std::vector<std::wstring> paths) : m_paths(std::move(paths)) {}
  virtual ~file_data() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **out) override {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDataObject)) {
      *out = this;
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --m_refs;
    if (left == 0)
      delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC *f, STGMEDIUM *m) override {
    if (QueryGetData(f) != S_OK)
      return DV_E_FORMATETC;
    std::size_t chars = 1;
    for (auto &p : m_paths)
      chars += p.size() + 1;
    HGLOBAL mem =
        GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + chars * sizeof(wchar_t));
    auto *drop = static_cast<DROPFILES *>(GlobalLock(mem));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    auto *at = reinterpret_cast<wchar_t *>(drop + 1);
    for (auto &p : m_paths) {
      std::wmemcpy(at, p.c_str(), p.size() + 1);
      at += p.size() + 1;
    }
    GlobalUnlock(mem);
    m->tymed = TYMED_HGLOBAL;
    m->hGlobal = mem;
    m->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC *, STGMEDIUM *) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC *f) override {
    return f && f->cfFormat == CF_HDROP && (f->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC *, FORMATETC *out) override {
    out->ptd = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC *, STGMEDIUM *, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD dir, IEnumFORMATETC **out) override {
    if (dir != DATADIR_GET)
      return E_NOTIMPL;
    FORMATETC f{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return SHCreateStdEnumFmtEtc(1, &f, out);
  }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC *, DWORD, IAdviseSink *, DWORD *) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA **) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }

private:
  std::vector<std::wstring> m_paths;
  ULONG m_refs = 1;
};

// The drop target OLE would find: RegisterDragDrop keeps it in this window
// property (on Windows and under Wine), looked up from the window under the
// cursor towards the top.
IDropTarget *registered_target(HWND from, HWND *found) {
  for (HWND h = from; h; h = GetParent(h)) {
    if (auto *t = static_cast<IDropTarget *>(GetPropW(h, L"OleDropTargetInterface"))) {
      *found = h;
      return t;
    }
  }
  return nullptr;
}

// A drag of files over the web view: enter at the first point, over at each
// following one, then drop or leave. The web view takes external drops
// itself (and opens the file) unless AllowExternalDrop was put to FALSE; we
// assume the drag then reaches the nearest drop target of its ancestors.
void simulate_drop(const json &cmd) {
  controller *c = view_at(cmd);
  json line = outcome(cmd, "drop");
  std::vector<std::wstring> paths;
  for (auto &p : cmd.at("paths"))
    paths.push_back(wide(p.get<std::string>()));
  std::vector<POINT> points;
  for (auto &p : cmd.value("points", json::array({json::array({20, 20})})))
    points.push_back({p.at(0).get<LONG>(), p.at(1).get<LONG>()});
  if (c->allow_external_drop) {
    line["taken_by"] = "web view";
    log_line(line);
    return;
  }
  HWND found = nullptr;
  IDropTarget *target = registered_target(GetParent(c->window), &found);
  if (!target) {
    line["taken_by"] = "nobody";
    log_line(line);
    return;
  }
  line["taken_by"] = "program";
  line["target_window"] = reinterpret_cast<std::uintptr_t>(found);
  target->AddRef();
  auto *data = new file_data(paths);
  auto screen = [&](POINT p) {
    ClientToScreen(c->window, &p);
    return POINTL{p.x, p.y};
  };
  json steps = json::array();
  DWORD allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
  DWORD effect = allowed;
  HRESULT hr = target->DragEnter(data, MK_LBUTTON, screen(points[0]), &effect);
  steps.push_back({{"step", "enter"}, {"hr", hr}, {"effect", effect}});
  for (std::size_t i = 1; i < points.size(); ++i) {
    effect = allowed;
    hr = target->DragOver(MK_LBUTTON, screen(points[i]), &effect);
    steps.push_back({{"step", "over"}, {"hr", hr}, {"effect", effect}});
  }
  // OLE drops only where the last answer allowed it.
  if (cmd.value("end", "drop") == "drop" && effect != DROPEFFECT_NONE) {
    effect = allowed;
    hr = target->Drop(data, 0, screen(points.back()), &effect);
    steps.push_back({{"step", "drop"}, {"hr", hr}, {"effect", effect}});
  } else {
    hr = target->DragLeave();
    steps.push_back({{"step", "leave"}, {"hr", hr}});
  }
  data->Release();
  target->Release();
  line["steps"] = steps;
  log_line(line);
}

json rect_of(RECT r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

void list_windows(const json &cmd) {
  json line = outcome(cmd, "windows");
  json list = json::array();
  for (controller *c : state().views) {
    HWND root = IsWindow(c->parent) ? GetAncestor(c->parent, GA_ROOT) : nullptr;
    json item = {{"view", c->view},
                 {"closed", c->closed},
                 {"allow_external_drop", c->allow_external_drop != 0},
                 {"bounds", rect_of(c->bounds)},
                 {"root_exists", root != nullptr}};
    if (root) {
      wchar_t title[512] = {};
      GetWindowTextW(root, title, 512);
      RECT outer, client;
      GetWindowRect(root, &outer);
      GetClientRect(root, &client);
      item["title"] = utf8(title);
      item["outer"] = rect_of(outer);
      item["client"] = rect_of(client);
      item["visible"] = IsWindowVisible(root) != 0;
      item["topmost"] = (GetWindowLongW(root, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    }
    list.push_back(item);
  }
  line["windows"] = list;
  log_line(line);
}

} // namespace

bool filter_matches(const std::wstring &pattern, const std::wstring &uri) {
  // Tokens: a literal character, '?' (any one) or '*' (any run); a backslash makes
  // the next character literal. Then a match over tokens by dynamic
  // programming: ok[j] says whether the tokens so far match uri[0, j).
  enum kind { literal, one, many };
  std::vector<std::pair<kind, wchar_t>> tokens;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    wchar_t ch = pattern[i];
    if (ch == L'\\' && i + 1 < pattern.size())
      tokens.push_back({literal, pattern[++i]});
    else if (ch == L'?')
      tokens.push_back({one, 0});
    else if (ch == L'*')
      tokens.push_back({many, 0});
    else
      tokens.push_back({literal, ch});
  }
  std::vector<char> ok(uri.size() + 1, 0), next(uri.size() + 1, 0);
  ok[0] = 1;
  for (const auto &[k, ch] : tokens) {
    std::fill(next.begin(), next.end(), 0);
    for (std::size_t j = 0; j <= uri.size(); ++j) {
      if (k == many)
        next[j] = ok[j] || (j > 0 && next[j - 1]);
      else if (j > 0 && ok[j - 1])
        next[j] = k == one || uri[j - 1] == ch;
    }
    ok.swap(next);
  }
  return ok[uri.size()] != 0;
}

void run_command(const json &cmd) {
  std::string what = cmd.at("do").get<std::string>();
  if (what == "request") {
    simulate_request(cmd);
  } else if (what == "message") {
    send_message(cmd);
  } else if (what == "drop") {
    simulate_drop(cmd);
  } else if (what == "windows") {
    list_windows(cmd);
  } else if (what == "process_failed") {
    controller *c = view_at(cmd);
    object *args = make_process_failed_args(cmd.value("kind", 1));
    fire(c->web, w::add_ProcessFailed, c->web, args);
    release(args);
    log_line(outcome(cmd, "process_failed"));
  } else if (what == "navigate") {
    controller *c = view_at(cmd);
    object *args =
        make_navigation_args(wide(cmd.at("uri").get<std::string>()), cmd.value("user", true));
    fire(c->web, w::add_NavigationStarting, c->web, args);
    json line = outcome(cmd, "navigation");
    line["uri"] = cmd["uri"];
    line["cancelled"] = navigation_cancelled(args) != 0;
    release(args);
    log_line(line);
  } else if (what == "new_window") {
    controller *c = view_at(cmd);
    object *args =
        make_new_window_args(wide(cmd.at("uri").get<std::string>()), cmd.value("user", true));
    fire(c->web, w::add_NewWindowRequested, c->web, args);
    json line = outcome(cmd, "new_window");
    line.update(new_window_outcome(args));
    release(args);
    log_line(line);
  } else if (what == "fullscreen") {
    controller *c = view_at(cmd);
    c->web->fullscreen = cmd.value("on", true);
    fire(c->web, w::add_ContainsFullScreenElementChanged, c->web, nullptr);
    log_line(outcome(cmd, "fullscreen"));
  } else if (what == "close") { // the user closes the window
    controller *c = view_at(cmd);
    HWND root = IsWindow(c->parent) ? GetAncestor(c->parent, GA_ROOT) : nullptr;
    json line = outcome(cmd, "close");
    line["posted"] = root && PostMessageW(root, WM_CLOSE, 0, 0);
    log_line(line);
  } else {
    throw std::runtime_error("unknown command " + what);
  }
}

} // namespace standin
