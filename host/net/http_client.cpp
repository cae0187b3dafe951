/*
 * Sends HTTP requests by running one exchange at a time through the transport and deciding after
 * each whether to follow a redirect. The get and post helpers fill in a request and end in send,
 * which holds the address rule, the redirect limit and one deadline for all hops. Nothing is kept
 * between calls. The remaining functions write JSON with sorted keys and turn status codes into
 * text.
 */
#include "http_client.hpp"

#include "transport.hpp"

namespace quillfern::net {

namespace {

bool is_loopback(const transport::url_parts &p) { return p.host == "127.0.0.1"; }

} // namespace

// The comparison is exact: "Location" finds nothing, because the transport stores names in lower
// case. The pointer leads into headers and is valid while that list lives unchanged.
const std::string *http_response::header(std::string_view name) const {
  for (const auto &[key, value] : headers)
    if (key == name)
      return &value;
  return nullptr;
}

bool url_allowed(std::string_view url) {
  auto parts = transport::parse_url(url);
  if (!parts)
    return false;
  if (parts->scheme == "https")
    return true;
  return parts->scheme == "http" && is_loopback(*parts);
}

result<http_response> send(const http_request &request) {
  using clock = std::chrono::steady_clock;
  // Set once, before the loop, so redirects share the time: with 15 s allowed and 4 s spent on the
  // first hop, the second gets 11 s.
  auto deadline = clock::now() + request.timeout;
  std::string url = request.url;
  std::string method = request.method;
  bool follows = method == "GET" || method == "HEAD";
  for (int hop = 0;; ++hop) {
    // The cast drops fractions, so less than 1 ms left counts as timed out, and a timeout of zero
    // fails before connecting.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
    if (left.count() <= 0)
      return fail("The request timed out.");
    auto parts = transport::parse_url(url);
    // Checked inside the loop, so a redirect cannot lead to an address that would be refused as
    // the first one.
    if (!parts || !url_allowed(url))
      return fail("This address is not allowed: only https addresses can be used.");
    // Every other method sends its body, even an empty one.
    transport::exchange_options options{url, method, !follows, left, is_loopback(*parts)};
    auto answer = transport::exchange(request, options);
    if (!answer)
      return answer;
    int status = answer.value().status;
    const std::string *location = answer.value().header("location");
    // A 304 tells the caller to use its own copy and is no redirect. A 3xx without a location goes
    // back to the caller as an ordinary answer.
    if (!follows || status < 300 || status > 399 || status == 304 || !location)
      return answer;
    // hop equals the redirects already followed. With a limit of 2, hops 0 and 1 may move on and a
    // redirect at hop 2 fails, after three requests.
    if (hop >= request.max_redirects)
      return fail("The request failed: too many redirects.");
    auto next = transport::resolve_url(url, *location);
    if (!next)
      return fail("This address is not allowed: only https addresses can be used.");
    url = *next;
  }
}

result<http_response> get(std::string url, std::chrono::milliseconds timeout) {
  http_request req;
  req.url = std::move(url);
  req.timeout = timeout;
  return send(req);
}

// Writing and parsing again sorts nested objects too, while arrays keep their order:
// {"b":1,"a":[2,1]} becomes {"a":[2,1],"b":1}.
std::string sorted_json(const nlohmann::ordered_json &value) {
  // nlohmann::json keeps object keys in a std::map: ascending byte order.
  return nlohmann::json::parse(value.dump()).dump();
}

result<http_response> post_json(std::string url, const nlohmann::json &body,
                                std::chrono::milliseconds timeout) {
  // This JSON type already holds its keys sorted, so dump needs no detour through sorted_json.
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

// The views point to string literals and so stay valid for the whole run.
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
