// Answers the web view's requests for the app's own files and for local
// files (with ranges), through WebResourceRequested.

#include <shlwapi.h>

#include "platform/page_origins.hpp"
#include "shell/asset_protocol.hpp"
#include "shell/back_end_common.hpp"
#include "slice_stream.hpp"
#include "win32_shell.hpp"

namespace quillfern::shell::win32 {

using platform::win32::widen;

namespace {

using platform::app_origin;

/// Reason phrases: newer runtimes fail a response whose phrase is empty.
const char *reason_phrase(int status) {
  switch (status) {
  case 200:
    return "OK";
  case 204:
    return "No Content";
  case 206:
    return "Partial Content";
  case 403:
    return "Forbidden";
  case 404:
    return "Not Found";
  case 405:
    return "Method Not Allowed";
  case 416:
    return "Range Not Satisfiable";
  default:
    return status < 400 ? "OK" : "Internal Server Error";
  }
}

std::string request_header(wv2::ICoreWebView2HttpRequestHeaders *headers,
                           const wchar_t *name, bool *present = nullptr) {
  LPWSTR raw = nullptr;
  bool found = headers && SUCCEEDED(headers->GetHeader(name, &raw)) && raw;
  if (present)
    *present = found;
  return take_co_string(raw);
}

IStream *memory_stream(std::string_view data) {
  return ::SHCreateMemStream(reinterpret_cast<const BYTE *>(data.data()),
                             static_cast<UINT>(data.size()));
}

/// The path part of an app address, without query or fragment ("/" at least).
std::string app_path(const std::string &uri) {
  std::string_view rest = std::string_view(uri).substr(app_origin.size());
  rest = rest.substr(0, rest.find_first_of("?#"));
  return rest.empty() ? std::string("/") : std::string(rest);
}

} // namespace

void win32_shell::respond(wv2::ICoreWebView2WebResourceRequestedEventArgs *args,
                          IStream *body, int status,
                          const std::vector<std::pair<std::string, std::string>> &headers) {
  std::string lines;
  for (const auto &[name, value] : headers) {
    if (!lines.empty())
      lines += "\r\n";
    lines += name + ": " + value;
  }
  com_ptr<wv2::ICoreWebView2WebResourceResponse> response;
  HRESULT hr = m_env ? m_env->CreateWebResourceResponse(body, status,
                                                        widen(reason_phrase(status)).c_str(),
                                                        widen(lines).c_str(), response.put())
                     : E_UNEXPECTED;
  if (body)
    body->Release();
  if (SUCCEEDED(hr) && response)
    args->put_Response(response.get());
}

void win32_shell::serve(window_entry &, wv2::ICoreWebView2WebResourceRequestedEventArgs *args) {
  com_ptr<wv2::ICoreWebView2WebResourceRequest> request;
  if (FAILED(args->get_Request(request.put())) || !request)
    return;
  LPWSTR raw = nullptr;
  request->get_Uri(&raw);
  std::string uri = take_co_string(raw);
  raw = nullptr;
  request->get_Method(&raw);
  std::string method = take_co_string(raw);
  if (method.empty())
    method = "GET";
  com_ptr<wv2::ICoreWebView2HttpRequestHeaders> headers;
  request->get_Headers(headers.put());

  if (uri.rfind(std::string(app_origin) + "/", 0) == 0 || uri == app_origin)
    serve_app_file(args, uri);
  else
    serve_local_file(args, uri, method, headers.get());
}

void win32_shell::serve_app_file(wv2::ICoreWebView2WebResourceRequestedEventArgs *args,
                                 const std::string &uri) {
  std::string path = app_path(uri);
  std::optional<served_file> file = find_app_file(m_options, path, "");
  if (!file) {
    respond(args, memory_stream("Not found"), 404,
            {{"Content-Type", "text/plain; charset=utf-8"}});
    return;
  }
  std::string_view body(reinterpret_cast<const char *>(file->body.data()), file->body.size());
  respond(args, memory_stream(body), 200, file->headers);
}

void win32_shell::serve_local_file(wv2::ICoreWebView2WebResourceRequestedEventArgs *args,
                                   const std::string &uri, const std::string &method,
                                   wv2::ICoreWebView2HttpRequestHeaders *headers) {
  std::string path = asset_path_from_uri(uri);
  std::wstring wide = widen(path);
  file_kind kind = file_kind::missing;
  std::uint64_t size = 0;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!path.empty() && ::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
    kind = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? file_kind::not_regular
                                                              : file_kind::regular;
    size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  }
  bool has_range = false;
  std::string range_text = request_header(headers, L"Range", &has_range);
  std::optional<std::string_view> range;
  if (has_range)
    range = range_text;
  asset_reply plan = plan_asset_reply(method, path, kind, size, range);
  allow_app_origin(plan, request_header(headers, L"Origin"), app_origin);
  if (!plan.send_body) {
    respond(args, memory_stream(plan.text), plan.status, plan.headers);
    return;
  }
  IStream *body = open_slice_stream(wide, plan.offset, plan.length);
  if (!body) {
    asset_reply gone = plan_asset_reply(method, path, file_kind::missing, 0, std::nullopt);
    respond(args, memory_stream(gone.text), gone.status, gone.headers);
    return;
  }
  respond(args, body, plan.status, plan.headers);
}

} // namespace quillfern::shell::win32
