#pragma once
// The system-specific half of the HTTPS client: address parsing and one
// exchange with one address. Redirects, address checks and the helpers live
// in http_client.cpp; libcurl on POSIX (posix/), WinHTTP on Windows (win32/).

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "http_client.hpp"

namespace quillfern::net::transport {

struct url_parts {
  std::string scheme, host; ///< both in lower case
};

/// The scheme and host of an absolute address; nullopt when it is not one.
std::optional<url_parts> parse_url(std::string_view url);

/// `location` (absolute or relative) resolved against `base`.
std::optional<std::string> resolve_url(const std::string &base, std::string_view location);

struct exchange_options {
  std::string url;
  std::string method;
  /// Sends `request.body`, even an empty one.
  bool with_body = false;
  /// Time left for the whole exchange.
  std::chrono::milliseconds left{0};
  /// Connect directly, never through a proxy.
  bool direct = false;
};

/// One exchange: certificates always checked, redirects never followed,
/// header names in lower case, `request.max_body` and `request.on_progress`
/// honoured. Failures carry the client's sentences ("The request timed out.",
/// "Could not connect to the server.", ...).
result<http_response> exchange(const http_request &request, const exchange_options &options);

} // namespace quillfern::net::transport
