#include "http_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace quillfern::net {

namespace {

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

struct url_parts {
  std::string scheme, host;
};

std::optional<url_parts> parse_url(std::string_view url) {
  global_init();
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> h(curl_url(), curl_url_cleanup);
  if (!h)
    return std::nullopt;
  std::string text(url);
  if (text.find('\0') != std::string::npos ||
      curl_url_set(h.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
    return std::nullopt;
  url_parts parts;
  char *part = nullptr;
  if (curl_url_get(h.get(), CURLUPART_SCHEME, &part, 0) != CURLUE_OK)
    return std::nullopt;
  parts.scheme = lower(part);
  curl_free(part);
  part = nullptr;
  if (curl_url_get(h.get(), CURLUPART_HOST, &part, 0) != CURLUE_OK)
    return std::nullopt;
  parts.host = lower(part);
  curl_free(part);
  return parts;
}

bool is_loopback(const url_parts &p) { return p.host == "127.0.0.1"; }

struct transfer {
  const http_request *request;
  http_response *response;
  std::size_t max_body;
  bool too_large = false;
  bool fresh_headers = false;
};

std::size_t on_body(char *data, std::size_t size, std::size_t count, void *user) {
  auto *t = static_cast<transfer *>(user);
  std::size_t n = size * count;
  if (t->max_body && t->response->body.size() + n > t->max_body) {
    t->too_large = true;
    return 0; // aborts the transfer
  }
  t->response->body.append(data, n);
  return n;
}

std::size_t on_header(char *data, std::size_t size, std::size_t count, void *user) {
  auto *t = static_cast<transfer *>(user);
  std::size_t n = size * count;
  std::string_view line(data, n);
  if (line.starts_with("HTTP/")) {
    // A new response (redirect, 100 Continue): its headers replace the old.
    t->response->headers.clear();
    return n;
  }
  auto colon = line.find(':');
  if (colon == std::string_view::npos)
    return n;
  auto trim = [](std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
      s.remove_prefix(1);
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' ||
                          s.back() == '\t'))
      s.remove_suffix(1);
    return s;
  };
  t->response->headers.emplace_back(lower(trim(line.substr(0, colon))),
                                    std::string(trim(line.substr(colon + 1))));
  return n;
}

int on_progress(void *user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  auto *t = static_cast<transfer *>(user);
  if (t->request->on_progress && now > 0)
    t->request->on_progress(static_cast<std::uint64_t>(now),
                            total > 0 ? std::optional<std::uint64_t>(total)
                                      : std::nullopt);
  return 0;
}

std::string transport_error(CURLcode code, const char *detail) {
  switch (code) {
  case CURLE_OPERATION_TIMEDOUT:
    return "The request timed out.";
  case CURLE_COULDNT_RESOLVE_HOST:
  case CURLE_COULDNT_RESOLVE_PROXY:
    return "The server could not be found.";
  case CURLE_COULDNT_CONNECT:
    return "Could not connect to the server.";
  case CURLE_PEER_FAILED_VERIFICATION:
  case CURLE_SSL_CONNECT_ERROR:
  case CURLE_SSL_CERTPROBLEM:
  case CURLE_SSL_CACERT_BADFILE:
    return "The secure connection could not be made.";
  default:
    break;
  }
  std::string text = "The request failed: ";
  text += (detail && *detail) ? detail : curl_easy_strerror(code);
  return text;
}

// One exchange with one address; redirects are left to the caller.
result<http_response> exchange(const http_request &req, const std::string &url,
                               const std::string &method, bool with_body,
                               std::chrono::milliseconds left) {
  auto parts = parse_url(url);
  if (!parts || !url_allowed(url))
    return fail("This address is not allowed: only https addresses can be used.");
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> h(curl_easy_init(), curl_easy_cleanup);
  if (!h)
    return fail("The request failed: could not start the HTTP client.");
  CURL *c = h.get();
  http_response response;
  transfer t{&req, &response, req.max_body};
  char error[CURL_ERROR_SIZE] = {0};

  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075500
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
#else
  curl_easy_setopt(c, CURLOPT_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  if (is_loopback(*parts))
    curl_easy_setopt(c, CURLOPT_PROXY, ""); // never through a proxy
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<long long>(1, left.count())));
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
  if (req.on_progress) {
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  }
  if (method == "HEAD")
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  else if (method == "POST")
    curl_easy_setopt(c, CURLOPT_POST, 1L);
  else if (method != "GET")
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
  if (with_body) {
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, req.body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()));
  }

  struct curl_slist *list = nullptr;
  for (const auto &[name, value] : req.headers)
    list = curl_slist_append(list, (name + ": " + value).c_str());
  if (with_body) // no "Expect: 100-continue" round trip
    list = curl_slist_append(list, "Expect:");
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(list, curl_slist_free_all);
  if (list)
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, list);

  CURLcode code = curl_easy_perform(c);
  if (t.too_large)
    return fail("The answer is too large.");
  if (code != CURLE_OK)
    return fail(transport_error(code, error));
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  response.status = static_cast<int>(status);
  response.url = url;
  if (response.status >= 300 && response.status <= 399) {
    char *next = nullptr;
    if (curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &next) == CURLE_OK && next)
      response.headers.emplace_back("x-redirect-url", next);
  }
  return response;
}

} // namespace

const std::string *http_response::header(std::string_view name) const {
  for (const auto &[key, value] : headers)
    if (key == name)
      return &value;
  return nullptr;
}

bool url_allowed(std::string_view url) {
  auto parts = parse_url(url);
  if (!parts)
    return false;
  if (parts->scheme == "https")
    return true;
  return parts->scheme == "http" && is_loopback(*parts);
}

result<http_response> send(const http_request &request) {
  global_init();
  using clock = std::chrono::steady_clock;
  auto deadline = clock::now() + request.timeout;
  std::string url = request.url;
  std::string method = request.method;
  bool follows = method == "GET" || method == "HEAD";
  for (int hop = 0;; ++hop) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
    if (left.count() <= 0)
      return fail("The request timed out.");
    // Every other method sends its body, even an empty one (libcurl would
    // otherwise read a POST body from standard input).
    auto answer = exchange(request, url, method, !follows, left);
    if (!answer)
      return answer;
    const std::string *next = answer.value().header("x-redirect-url");
    if (!follows || !next)
      return answer;
    if (hop >= request.max_redirects)
      return fail("The request failed: too many redirects.");
    url = *next;
  }
}

result<http_response> get(std::string url, std::chrono::milliseconds timeout) {
  http_request req;
  req.url = std::move(url);
  req.timeout = timeout;
  return send(req);
}

std::string sorted_json(const nlohmann::ordered_json &value) {
  // nlohmann::json keeps object keys in a std::map: ascending byte order.
  return nlohmann::json::parse(value.dump()).dump();
}

result<http_response> post_json(std::string url, const nlohmann::json &body,
                                std::chrono::milliseconds timeout) {
  return post_bytes(std::move(url), body.dump(), "application/json", timeout);
}

result<http_response> post_json(std::string url, const nlohmann::ordered_json &body,
                                std::chrono::milliseconds timeout) {
  return post_bytes(std::move(url), sorted_json(body), "application/json", timeout);
}

result<http_response> post_bytes(std::string url, std::string bytes,
                                 std::string content_type,
                                 std::chrono::milliseconds timeout) {
  http_request req;
  req.method = "POST";
  req.url = std::move(url);
  req.body = std::move(bytes);
  req.headers.emplace_back("Content-Type", std::move(content_type));
  req.timeout = timeout;
  return send(req);
}

std::string_view status_phrase(int code) {
  switch (code) {
  case 100: return "Continue";
  case 101: return "Switching Protocols";
  case 102: return "Processing";
  case 103: return "Early Hints";
  case 200: return "OK";
  case 201: return "Created";
  case 202: return "Accepted";
  case 203: return "Non Authoritative Information";
  case 204: return "No Content";
  case 205: return "Reset Content";
  case 206: return "Partial Content";
  case 207: return "Multi-Status";
  case 208: return "Already Reported";
  case 226: return "IM Used";
  case 300: return "Multiple Choices";
  case 301: return "Moved Permanently";
  case 302: return "Found";
  case 303: return "See Other";
  case 304: return "Not Modified";
  case 305: return "Use Proxy";
  case 307: return "Temporary Redirect";
  case 308: return "Permanent Redirect";
  case 400: return "Bad Request";
  case 401: return "Unauthorized";
  case 402: return "Payment Required";
  case 403: return "Forbidden";
  case 404: return "Not Found";
  case 405: return "Method Not Allowed";
  case 406: return "Not Acceptable";
  case 407: return "Proxy Authentication Required";
  case 408: return "Request Timeout";
  case 409: return "Conflict";
  case 410: return "Gone";
  case 411: return "Length Required";
  case 412: return "Precondition Failed";
  case 413: return "Payload Too Large";
  case 414: return "URI Too Long";
  case 415: return "Unsupported Media Type";
  case 416: return "Range Not Satisfiable";
  case 417: return "Expectation Failed";
  case 418: return "I'm a teapot";
  case 421: return "Misdirected Request";
  case 422: return "Unprocessable Entity";
  case 423: return "Locked";
  case 424: return "Failed Dependency";
  case 426: return "Upgrade Required";
  case 428: return "Precondition Required";
  case 429: return "Too Many Requests";
  case 431: return "Request Header Fields Too Large";
  case 451: return "Unavailable For Legal Reasons";
  case 500: return "Internal Server Error";
  case 501: return "Not Implemented";
  case 502: return "Bad Gateway";
  case 503: return "Service Unavailable";
  case 504: return "Gateway Timeout";
  case 505: return "HTTP Version Not Supported";
  case 506: return "Variant Also Negotiates";
  case 507: return "Insufficient Storage";
  case 508: return "Loop Detected";
  case 510: return "Not Extended";
  case 511: return "Network Authentication Required";
  default: return "";
  }
}

std::string status_text(int code) {
  std::string_view phrase = status_phrase(code);
  return std::to_string(code) + " " +
         std::string(phrase.empty() ? std::string_view("<unknown status code>") : phrase);
}

} // namespace quillfern::net
