// The WinHTTP transport of the HTTPS client: the system's certificate checks
// and the user's proxy settings; WinHTTP itself follows no redirect.

#include "net/transport.hpp"

#include <winsock2.h>
#include <windows.h>
#include <shlwapi.h>
#include <winhttp.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/win32/wide_text.hpp"

#ifndef WINHTTP_OPTION_DECOMPRESSION
#define WINHTTP_OPTION_DECOMPRESSION 118
#define WINHTTP_DECOMPRESSION_FLAG_GZIP 0x00000001
#define WINHTTP_DECOMPRESSION_FLAG_DEFLATE 0x00000002
#endif

namespace quillfern::net::transport {

namespace {

using platform::win32::narrow;
using platform::win32::widen;

struct close_internet {
  void operator()(HINTERNET h) const {
    if (h)
      ::WinHttpCloseHandle(h);
  }
};
using internet = std::unique_ptr<void, close_internet>;

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

struct cracked {
  bool https = false;
  std::wstring host, object;
  INTERNET_PORT port = 0;
};

std::optional<cracked> crack(std::string_view url) {
  if (url.empty() || url.find('\0') != std::string_view::npos)
    return std::nullopt;
  std::wstring wide = widen(url);
  URL_COMPONENTS uc{};
  uc.dwStructSize = sizeof uc;
  uc.dwSchemeLength = static_cast<DWORD>(-1);
  uc.dwHostNameLength = static_cast<DWORD>(-1);
  uc.dwUrlPathLength = static_cast<DWORD>(-1);
  uc.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!::WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &uc))
    return std::nullopt;
  if ((uc.nScheme != INTERNET_SCHEME_HTTP && uc.nScheme != INTERNET_SCHEME_HTTPS) ||
      !uc.lpszHostName || uc.dwHostNameLength == 0)
    return std::nullopt;
  cracked c;
  c.https = uc.nScheme == INTERNET_SCHEME_HTTPS;
  c.host.assign(uc.lpszHostName, uc.dwHostNameLength);
  if (uc.lpszUrlPath)
    c.object.assign(uc.lpszUrlPath, uc.dwUrlPathLength);
  if (uc.lpszExtraInfo)
    c.object.append(uc.lpszExtraInfo, uc.dwExtraInfoLength);
  if (c.object.empty())
    c.object = L"/";
  c.port = uc.nPort;
  return c;
}

std::string error_text(DWORD code) {
  switch (code) {
  case ERROR_WINHTTP_TIMEOUT:
  case WSAETIMEDOUT:
    return "The request timed out.";
  case ERROR_WINHTTP_NAME_NOT_RESOLVED:
    return "The server could not be found.";
  case ERROR_WINHTTP_CANNOT_CONNECT:
  case ERROR_WINHTTP_CONNECTION_ERROR:
  case WSAECONNREFUSED:
    return "Could not connect to the server.";
  case ERROR_WINHTTP_SECURE_FAILURE:
  case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
  case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
  case ERROR_WINHTTP_SECURE_CERT_REV_FAILED:
  case ERROR_WINHTTP_SECURE_CERT_REVOKED:
  case ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE:
  case ERROR_WINHTTP_SECURE_INVALID_CA:
  case ERROR_WINHTTP_SECURE_INVALID_CERT:
  case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
    return "The secure connection could not be made.";
  default:
    break;
  }
  wchar_t *text = nullptr;
  DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE |
                                 FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             ::GetModuleHandleW(L"winhttp.dll"), code, 0,
                             reinterpret_cast<wchar_t *>(&text), 0, nullptr);
  std::string detail;
  if (n && text) {
    detail = narrow(std::wstring_view(text, n));
    while (!detail.empty() && (detail.back() == '\n' || detail.back() == '\r' ||
                               detail.back() == ' ' || detail.back() == '.'))
      detail.pop_back();
  }
  if (text)
    ::LocalFree(text);
  if (detail.empty())
    detail = "error " + std::to_string(code);
  return "The request failed: " + detail + ".";
}

result<http_response> failure() { return fail(error_text(::GetLastError())); }

void free_text(wchar_t *p) {
  if (p)
    ::GlobalFree(p);
}

// The user's proxy settings (Internet Options): a named proxy with its
// bypass list, or an automatic configuration to ask per address.
struct user_proxy {
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG ie{};
  user_proxy() {
    if (!::WinHttpGetIEProxyConfigForCurrentUser(&ie))
      ie = {};
  }
  ~user_proxy() {
    free_text(ie.lpszAutoConfigUrl);
    free_text(ie.lpszProxy);
    free_text(ie.lpszProxyBypass);
  }
  user_proxy(const user_proxy &) = delete;
  user_proxy &operator=(const user_proxy &) = delete;
  bool automatic() const { return ie.fAutoDetect || ie.lpszAutoConfigUrl; }
};

// With an automatic configuration, the proxy it names for this address.
void apply_automatic_proxy(const user_proxy &user, HINTERNET session, HINTERNET request,
                           const std::wstring &url) {
  WINHTTP_AUTOPROXY_OPTIONS auto_opts{};
  if (user.ie.lpszAutoConfigUrl) {
    auto_opts.dwFlags = WINHTTP_AUTOPROXY_CONFIG_URL;
    auto_opts.lpszAutoConfigUrl = user.ie.lpszAutoConfigUrl;
  } else {
    auto_opts.dwFlags = WINHTTP_AUTOPROXY_AUTO_DETECT;
    auto_opts.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
  }
  auto_opts.fAutoLogonIfChallenged = TRUE;
  WINHTTP_PROXY_INFO found{};
  if (::WinHttpGetProxyForUrl(session, url.c_str(), &auto_opts, &found))
    ::WinHttpSetOption(request, WINHTTP_OPTION_PROXY, &found, sizeof found);
  free_text(found.lpszProxy);
  free_text(found.lpszProxyBypass);
}

std::optional<std::wstring> query_text(HINTERNET request, DWORD what) {
  DWORD size = 0;
  ::WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &size,
                        WINHTTP_NO_HEADER_INDEX);
  if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0)
    return std::nullopt;
  std::wstring buffer(size / sizeof(wchar_t) + 1, L'\0');
  if (!::WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, buffer.data(),
                             &size, WINHTTP_NO_HEADER_INDEX))
    return std::nullopt;
  buffer.resize(size / sizeof(wchar_t));
  return buffer;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' || s.back() == '\t'))
    s.remove_suffix(1);
  return s;
}

// Header lines after the status line, names in lower case.
header_list parse_headers(const std::string &raw) {
  header_list out;
  std::size_t pos = raw.find("\r\n");
  while (pos != std::string::npos && pos < raw.size()) {
    pos += 2;
    std::size_t end = raw.find("\r\n", pos);
    std::string_view line(raw.data() + pos, (end == std::string::npos ? raw.size() : end) - pos);
    auto colon = line.find(':');
    if (colon != std::string_view::npos && colon > 0)
      out.emplace_back(lower(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1))));
    pos = end;
  }
  return out;
}

} // namespace

std::optional<url_parts> parse_url(std::string_view url) {
  auto c = crack(url);
  if (!c)
    return std::nullopt;
  return url_parts{c->https ? "https" : "http", lower(narrow(c->host))};
}

std::optional<std::string> resolve_url(const std::string &base, std::string_view location) {
  if (location.find('\0') != std::string_view::npos)
    return std::nullopt;
  std::wstring wbase = widen(base), wrel = widen(location);
  std::vector<wchar_t> out(wbase.size() + wrel.size() + 64);
  DWORD size = static_cast<DWORD>(out.size());
  HRESULT hr = ::UrlCombineW(wbase.c_str(), wrel.c_str(), out.data(), &size, 0);
  if (hr == E_POINTER) {
    out.resize(size + 1);
    size = static_cast<DWORD>(out.size());
    hr = ::UrlCombineW(wbase.c_str(), wrel.c_str(), out.data(), &size, 0);
  }
  if (FAILED(hr))
    return std::nullopt;
  return narrow(std::wstring_view(out.data(), size));
}

result<http_response> exchange(const http_request &req, const exchange_options &options) {
  using clock = std::chrono::steady_clock;
  auto deadline = clock::now() + options.left;
  auto target = crack(options.url);
  if (!target)
    return fail("This address is not allowed: only https addresses can be used.");
  std::wstring wide_url = widen(options.url);

  // Loopback: never a proxy. Otherwise the user's named proxy, else the
  // machine's default (netsh winhttp); a proxy that the user's automatic
  // configuration names for this address goes first.
  user_proxy user;
  DWORD access = WINHTTP_ACCESS_TYPE_DEFAULT_PROXY;
  const wchar_t *proxy_name = WINHTTP_NO_PROXY_NAME;
  const wchar_t *proxy_bypass = WINHTTP_NO_PROXY_BYPASS;
  if (options.direct) {
    access = WINHTTP_ACCESS_TYPE_NO_PROXY;
  } else if (user.ie.lpszProxy) {
    access = WINHTTP_ACCESS_TYPE_NAMED_PROXY;
    proxy_name = user.ie.lpszProxy;
    if (user.ie.lpszProxyBypass)
      proxy_bypass = user.ie.lpszProxyBypass;
  }
  internet session(::WinHttpOpen(L"Quillfern", access, proxy_name, proxy_bypass, 0));
  if (!session)
    return failure();
  internet connection(::WinHttpConnect(session.get(), target->host.c_str(), target->port, 0));
  if (!connection)
    return failure();
  std::wstring verb = widen(options.method);
  internet request(::WinHttpOpenRequest(connection.get(), verb.c_str(), target->object.c_str(),
                                        nullptr, WINHTTP_NO_REFERER,
                                        WINHTTP_DEFAULT_ACCEPT_TYPES,
                                        target->https ? WINHTTP_FLAG_SECURE : 0));
  if (!request)
    return failure();
  HINTERNET r = request.get();

  int ms = static_cast<int>(std::clamp<long long>(options.left.count(), 1, 0x7fffffff));
  ::WinHttpSetTimeouts(r, ms, ms, ms, ms);
  DWORD response_ms = static_cast<DWORD>(ms);
  ::WinHttpSetOption(r, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &response_ms, sizeof response_ms);
  DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
  DWORD no_redirects = WINHTTP_DISABLE_REDIRECTS;
  bool redirects_off =
      ::WinHttpSetOption(r, WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof never);
  redirects_off |= ::WinHttpSetOption(r, WINHTTP_OPTION_DISABLE_FEATURE, &no_redirects,
                                      sizeof no_redirects) != FALSE;
  if (!redirects_off)
    return failure();
  DWORD decompress = WINHTTP_DECOMPRESSION_FLAG_GZIP | WINHTTP_DECOMPRESSION_FLAG_DEFLATE;
  ::WinHttpSetOption(r, WINHTTP_OPTION_DECOMPRESSION, &decompress, sizeof decompress);
  if (!options.direct && user.automatic())
    apply_automatic_proxy(user, session.get(), r, wide_url);

  std::wstring headers;
  for (const auto &[name, value] : req.headers)
    headers += widen(name) + L": " + widen(value) + L"\r\n";
  if (options.with_body)
    headers += L"Content-Length: " + std::to_wstring(req.body.size()) + L"\r\n";
  DWORD body_size = options.with_body ? static_cast<DWORD>(req.body.size()) : 0;
  if (!::WinHttpSendRequest(r, headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
                            headers.empty() ? 0 : static_cast<DWORD>(-1L),
                            body_size ? const_cast<char *>(req.body.data()) : WINHTTP_NO_REQUEST_DATA,
                            body_size, body_size, 0) ||
      !::WinHttpReceiveResponse(r, nullptr))
    return failure();
  auto late = [&] { return clock::now() > deadline; };
  if (late())
    return fail("The request timed out.");

  http_response response;
  response.url = options.url;
  DWORD status = 0, size = sizeof status;
  if (!::WinHttpQueryHeaders(r, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size,
                             WINHTTP_NO_HEADER_INDEX))
    return failure();
  response.status = static_cast<int>(status);
  if (auto raw = query_text(r, WINHTTP_QUERY_RAW_HEADERS_CRLF))
    response.headers = parse_headers(narrow(*raw));

  if (options.method == "HEAD")
    return response;
  std::optional<std::uint64_t> total;
  if (const std::string *length = response.header("content-length")) {
    try {
      total = std::stoull(*length);
    } catch (...) {
    }
  }
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    DWORD got = 0;
    if (!::WinHttpReadData(r, buffer.data(), static_cast<DWORD>(buffer.size()), &got))
      return failure();
    if (got == 0)
      break;
    if (req.max_body && response.body.size() + got > req.max_body)
      return fail("The answer is too large.");
    response.body.append(buffer.data(), got);
    if (req.on_progress)
      req.on_progress(response.body.size(), total);
    if (late())
      return fail("The request timed out.");
  }
  if (late())
    return fail("The request timed out.");
  return response;
}

} // namespace quillfern::net::transport
