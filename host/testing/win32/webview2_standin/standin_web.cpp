// Requests, responses, headers, deferrals and the event arguments the
// stand-in hands to the program's handlers.

#include <shlwapi.h>

#include "standin.hpp"
#include "standin_slots.hpp"

namespace standin {

namespace {

// ---- header collections ---------------------------------------------------

struct iterator_obj : object {
  std::vector<std::pair<std::wstring, std::wstring>> items;
  std::size_t at = 0;
};

HRESULT STDMETHODCALLTYPE it_current(iterator_obj *self, wchar_t **name, wchar_t **value) {
  if (self->at >= self->items.size())
    return HRESULT(0x8000000B); // E_BOUNDS
  *name = task_string(self->items[self->at].first);
  *value = task_string(self->items[self->at].second);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE it_has_current(iterator_obj *self, BOOL *out) {
  *out = self->at < self->items.size();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE it_move_next(iterator_obj *self, BOOL *out) {
  if (self->at < self->items.size())
    ++self->at;
  *out = self->at < self->items.size();
  return S_OK;
}

iterator_obj *make_iterator(std::vector<std::pair<std::wstring, std::wstring>> items) {
  namespace s = slots::headers_iterator;
  static void **vtbl = make_vtable(s::count, {{s::GetCurrentHeader, fn(&it_current)},
                                              {s::get_HasCurrentHeader, fn(&it_has_current)},
                                              {s::MoveNext, fn(&it_move_next)}});
  auto *it = new_object<iterator_obj>(vtbl, "ICoreWebView2HttpHeadersCollectionIterator",
                                      iid::headers_iterator);
  it->items = std::move(items);
  return it;
}

struct headers_obj : object {
  header_list list;
};

std::vector<std::pair<std::wstring, std::wstring>> matching(const headers_obj *self,
                                                            const wchar_t *name) {
  std::vector<std::pair<std::wstring, std::wstring>> out;
  for (const auto &item : self->list.items)
    if (CompareStringOrdinal(item.first.c_str(), -1, name, -1, TRUE) == CSTR_EQUAL)
      out.push_back(item);
  return out;
}

// A header that is not there fails with ERROR_NOT_FOUND and no value.
HRESULT STDMETHODCALLTYPE h_get(headers_obj *self, const wchar_t *name, wchar_t **value) {
  const std::wstring *v = name ? self->list.find(name) : nullptr;
  log_call(self, "GetHeader", {{"name", utf8(name)}, {"found", v != nullptr}});
  if (!value)
    return E_POINTER;
  *value = v ? task_string(*v) : nullptr;
  return v ? S_OK : HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
}

HRESULT STDMETHODCALLTYPE h_get_all(headers_obj *self, const wchar_t *name, void **out) {
  *out = make_iterator(matching(self, name ? name : L""));
  return S_OK;
}

HRESULT STDMETHODCALLTYPE h_contains(headers_obj *self, const wchar_t *name, BOOL *out) {
  *out = name && self->list.find(name) != nullptr;
  log_call(self, "Contains", {{"name", utf8(name)}, {"found", *out != 0}});
  return S_OK;
}

HRESULT STDMETHODCALLTYPE h_set(headers_obj *self, const wchar_t *name, const wchar_t *value) {
  log_call(self, "SetHeader", {{"name", utf8(name)}, {"value", utf8(value)}});
  std::erase_if(self->list.items, [&](auto &item) {
    return CompareStringOrdinal(item.first.c_str(), -1, name, -1, TRUE) == CSTR_EQUAL;
  });
  self->list.items.push_back({name, value ? value : L""});
  return S_OK;
}

HRESULT STDMETHODCALLTYPE h_remove(headers_obj *self, const wchar_t *name) {
  log_call(self, "RemoveHeader", {{"name", utf8(name)}});
  std::erase_if(self->list.items, [&](auto &item) {
    return CompareStringOrdinal(item.first.c_str(), -1, name, -1, TRUE) == CSTR_EQUAL;
  });
  return S_OK;
}

HRESULT STDMETHODCALLTYPE h_iterator(headers_obj *self, void **out) {
  *out = make_iterator(self->list.items);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE h_append(headers_obj *self, const wchar_t *name, const wchar_t *value) {
  self->list.items.push_back({name ? name : L"", value ? value : L""});
  return S_OK;
}

headers_obj *new_request_headers(header_list list, int view) {
  namespace s = slots::request_headers;
  static void **vtbl = make_vtable(s::count, {{s::GetHeader, fn(&h_get)},
                                              {s::GetHeaders, fn(&h_get_all)},
                                              {s::Contains, fn(&h_contains)},
                                              {s::SetHeader, fn(&h_set)},
                                              {s::RemoveHeader, fn(&h_remove)},
                                              {s::GetIterator, fn(&h_iterator)}});
  auto *h =
      new_object<headers_obj>(vtbl, "ICoreWebView2HttpRequestHeaders", iid::request_headers, view);
  h->list = std::move(list);
  return h;
}

headers_obj *make_response_headers(header_list list) {
  namespace s = slots::response_headers;
  static void **vtbl = make_vtable(s::count, {{s::AppendHeader, fn(&h_append)},
                                              {s::Contains, fn(&h_contains)},
                                              {s::GetHeader, fn(&h_get)},
                                              {s::GetHeaders, fn(&h_get_all)},
                                              {s::GetIterator, fn(&h_iterator)}});
  auto *h =
      new_object<headers_obj>(vtbl, "ICoreWebView2HttpResponseHeaders", iid::response_headers);
  h->list = std::move(list);
  return h;
}

// ---- deferral -------------------------------------------------------------

struct deferral_obj : object {
  std::function<void()> on_complete;
  bool completed = false;
};

HRESULT STDMETHODCALLTYPE d_complete(deferral_obj *self) {
  if (self->completed)
    return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
  self->completed = true;
  if (self->on_complete)
    post(self->on_complete); // Complete may come from any thread
  return S_OK;
}

deferral_obj *new_deferral(std::function<void()> on_complete, int view) {
  static void **vtbl =
      make_vtable(slots::deferral::count, {{slots::deferral::Complete, fn(&d_complete)}});
  auto *d = new_object<deferral_obj>(vtbl, "ICoreWebView2Deferral", iid::deferral, view);
  d->on_complete = std::move(on_complete);
  return d;
}

// ---- request and response -------------------------------------------------

struct request_obj : object {
  std::wstring uri, method;
  IStream *content = nullptr;
  headers_obj *headers = nullptr;
};

void destroy_request(object *o) {
  auto *r = static_cast<request_obj *>(o);
  drop(r->content);
  drop(r->headers);
  delete r;
}

HRESULT STDMETHODCALLTYPE rq_get_uri(request_obj *self, wchar_t **out) {
  *out = task_string(self->uri);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE rq_put_uri(request_obj *self, const wchar_t *uri) {
  log_call(self, "put_Uri", {{"uri", utf8(uri)}});
  self->uri = uri ? uri : L"";
  return S_OK;
}
HRESULT STDMETHODCALLTYPE rq_get_method(request_obj *self, wchar_t **out) {
  *out = task_string(self->method);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE rq_put_method(request_obj *self, const wchar_t *method) {
  log_call(self, "put_Method", {{"method", utf8(method)}});
  self->method = method ? method : L"";
  return S_OK;
}
HRESULT STDMETHODCALLTYPE rq_get_content(request_obj *self, IStream **out) {
  *out = self->content;
  if (self->content)
    self->content->AddRef();
  return S_OK;
}
HRESULT STDMETHODCALLTYPE rq_put_content(request_obj *self, IStream *content) {
  log_call(self, "put_Content");
  if (content)
    content->AddRef();
  drop(self->content);
  self->content = content;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE rq_get_headers(request_obj *self, void **out) {
  add_ref(self->headers);
  *out = self->headers;
  return S_OK;
}

struct response_obj : object {
  IStream *content = nullptr;
  headers_obj *headers = nullptr;
  int status = 200;
  std::wstring reason;
};

void destroy_response(object *o) {
  auto *r = static_cast<response_obj *>(o);
  drop(r->content);
  drop(r->headers);
  delete r;
}

HRESULT STDMETHODCALLTYPE rs_get_content(response_obj *self, IStream **out) {
  *out = self->content;
  if (self->content)
    self->content->AddRef();
  return S_OK;
}
HRESULT STDMETHODCALLTYPE rs_put_content(response_obj *self, IStream *content) {
  if (content)
    content->AddRef();
  drop(self->content);
  self->content = content;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE rs_get_headers(response_obj *self, void **out) {
  add_ref(self->headers);
  *out = self->headers;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE rs_get_status(response_obj *self, int *out) {
  *out = self->status;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE rs_put_status(response_obj *self, int status) {
  self->status = status;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE rs_get_reason(response_obj *self, wchar_t **out) {
  *out = task_string(self->reason);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE rs_put_reason(response_obj *self, const wchar_t *reason) {
  self->reason = reason ? reason : L"";
  return S_OK;
}

/// "Name: value" lines joined by CRLF, as CreateWebResourceResponse takes them.
header_list parse_header_lines(const std::wstring &text) {
  header_list out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(L"\r\n", start);
    if (end == std::wstring::npos)
      end = text.size();
    std::wstring line = text.substr(start, end - start);
    start = end + 2;
    std::size_t colon = line.find(L':');
    if (colon == std::wstring::npos)
      continue;
    std::wstring value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(L' '));
    out.items.push_back({line.substr(0, colon), value});
  }
  return out;
}

// ---- WebResourceRequested arguments ----------------------------------------

struct request_args_obj : object {
  request_obj *request = nullptr;
  void *response = nullptr;
  int context = 0;
  bool deferred = false;
  std::function<void(object *)> done;
};

void destroy_request_args(object *o) {
  auto *a = static_cast<request_args_obj *>(o);
  drop(a->request);
  drop(a->response);
  delete a;
}

HRESULT STDMETHODCALLTYPE ra_get_request(request_args_obj *self, void **out) {
  add_ref(self->request);
  *out = self->request;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE ra_get_response(request_args_obj *self, void **out) {
  if (!self->response)
    self->response = make_response(nullptr, 200, L"OK", L"");
  add_ref(self->response);
  *out = self->response;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE ra_put_response(request_args_obj *self, void *response) {
  if (response)
    add_ref(response);
  drop(self->response);
  self->response = response;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE ra_get_deferral(request_args_obj *self, void **out) {
  self->deferred = true;
  add_ref(self); // until the deferral completes
  *out = new_deferral(
      [self] {
        self->done(self);
        release(self);
      },
      self->view);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE ra_get_context(request_args_obj *self, int *out) {
  *out = self->context;
  return S_OK;
}

std::string base64(const std::string &data) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < data.size(); i += 3) {
    unsigned v = (static_cast<unsigned char>(data[i]) << 16) |
                 (static_cast<unsigned char>(data[i + 1]) << 8) |
                 static_cast<unsigned char>(data[i + 2]);
    out += {digits[v >> 18], digits[(v >> 12) & 63], digits[(v >> 6) & 63], digits[v & 63]};
  }
  if (i < data.size()) {
    unsigned v = static_cast<unsigned char>(data[i]) << 16;
    if (i + 1 < data.size())
      v |= static_cast<unsigned char>(data[i + 1]) << 8;
    out += {digits[v >> 18], digits[(v >> 12) & 63]};
    out += i + 1 < data.size() ? digits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

} // namespace

object *make_request_headers(header_list list, int view) {
  return new_request_headers(std::move(list), view);
}

object *make_deferral(std::function<void()> on_complete, int view) {
  return new_deferral(std::move(on_complete), view);
}

object *make_request_args(const std::wstring &uri, const std::wstring &method, header_list headers,
                          const std::string &body, int context,
                          std::function<void(object *)> done) {
  namespace q = slots::request;
  static void **request_vtbl = make_vtable(q::count, {{q::get_Uri, fn(&rq_get_uri)},
                                                      {q::put_Uri, fn(&rq_put_uri)},
                                                      {q::get_Method, fn(&rq_get_method)},
                                                      {q::put_Method, fn(&rq_put_method)},
                                                      {q::get_Content, fn(&rq_get_content)},
                                                      {q::put_Content, fn(&rq_put_content)},
                                                      {q::get_Headers, fn(&rq_get_headers)}});
  namespace a = slots::resource_requested_args;
  static void **args_vtbl = make_vtable(a::count, {{a::get_Request, fn(&ra_get_request)},
                                                   {a::get_Response, fn(&ra_get_response)},
                                                   {a::put_Response, fn(&ra_put_response)},
                                                   {a::GetDeferral, fn(&ra_get_deferral)},
                                                   {a::get_ResourceContext, fn(&ra_get_context)}});
  auto *rq = new_object<request_obj>(request_vtbl, "ICoreWebView2WebResourceRequest",
                                     iid::resource_request);
  rq->destroy = &destroy_request;
  rq->uri = uri;
  rq->method = method;
  rq->headers = new_request_headers(std::move(headers), -1);
  if (!body.empty())
    rq->content = SHCreateMemStream(reinterpret_cast<const BYTE *>(body.data()),
                                    static_cast<UINT>(body.size()));
  auto *args = new_object<request_args_obj>(args_vtbl, "ICoreWebView2WebResourceRequestedEventArgs",
                                            iid::resource_requested_args);
  args->destroy = &destroy_request_args;
  args->request = rq;
  args->context = context;
  args->done = std::move(done);
  return args;
}

bool request_deferred(object *request_args) {
  return static_cast<request_args_obj *>(request_args)->deferred;
}

void *response_of(object *request_args) {
  return static_cast<request_args_obj *>(request_args)->response;
}

object *make_response(IStream *content, int status, const std::wstring &reason,
                      const std::wstring &headers) {
  namespace s = slots::response;
  static void **vtbl = make_vtable(s::count, {{s::get_Content, fn(&rs_get_content)},
                                              {s::put_Content, fn(&rs_put_content)},
                                              {s::get_Headers, fn(&rs_get_headers)},
                                              {s::get_StatusCode, fn(&rs_get_status)},
                                              {s::put_StatusCode, fn(&rs_put_status)},
                                              {s::get_ReasonPhrase, fn(&rs_get_reason)},
                                              {s::put_ReasonPhrase, fn(&rs_put_reason)}});
  auto *r =
      new_object<response_obj>(vtbl, "ICoreWebView2WebResourceResponse", iid::resource_response);
  r->destroy = &destroy_response;
  if (content)
    content->AddRef();
  r->content = content;
  r->status = status;
  r->reason = reason;
  r->headers = make_response_headers(parse_header_lines(headers));
  return r;
}

json read_response(void *response, std::size_t max_body) {
  namespace s = slots::response;
  namespace h = slots::response_headers;
  namespace i = slots::headers_iterator;
  json out = json::object();
  int status = 0;
  call(response, s::get_StatusCode, &status);
  out["status"] = status;
  wchar_t *reason = nullptr;
  call(response, s::get_ReasonPhrase, &reason);
  out["reason"] = utf8(reason);
  CoTaskMemFree(reason);

  json headers = json::array();
  void *list = nullptr, *it = nullptr;
  if (SUCCEEDED(call(response, s::get_Headers, &list)) && list &&
      SUCCEEDED(call(list, h::GetIterator, &it)) && it) {
    BOOL more = FALSE;
    call(it, i::get_HasCurrentHeader, &more);
    while (more) {
      wchar_t *name = nullptr, *value = nullptr;
      call(it, i::GetCurrentHeader, &name, &value);
      headers.push_back({utf8(name), utf8(value)});
      CoTaskMemFree(name);
      CoTaskMemFree(value);
      call(it, i::MoveNext, &more);
    }
  }
  if (it)
    release(it);
  if (list)
    release(list);
  out["headers"] = headers;

  // The web view reads the stream whole, from where it stands.
  IStream *content = nullptr;
  call(response, s::get_Content, &content);
  std::string body;
  if (content) {
    char buffer[65536];
    ULONG got = 0;
    while (SUCCEEDED(content->Read(buffer, sizeof buffer, &got)) && got > 0)
      body.append(buffer, got);
    content->Release();
  }
  out["has_content"] = content != nullptr;
  out["length"] = body.size();
  out["body_base64"] = base64(body.size() <= max_body ? body : body.substr(0, 64));
  out["body_complete"] = body.size() <= max_body;
  return out;
}

} // namespace standin
