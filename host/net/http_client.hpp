#pragma once
/// \file
/// The host's one HTTPS client (libcurl). Addresses must be https; plain
/// http is accepted only for 127.0.0.1. Certificates are always checked,
/// proxies come from the usual environment variables (http_proxy,
/// https_proxy, no_proxy, ...), and loopback addresses never use a proxy.
/// Calls block the calling thread: run them on a blocking thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/result.hpp"

namespace quillfern::net {

using header_list = std::vector<std::pair<std::string, std::string>>;

struct http_request {
  std::string method = "GET";
  std::string url;
  header_list headers;
  std::string body;
  /// Whole exchange, connection included.
  std::chrono::milliseconds timeout = std::chrono::seconds(15);
  /// A longer answer body fails with "The answer is too large."; 0: no limit.
  std::size_t max_body = 0;
  /// GET and HEAD follow up to this many redirects, each checked like the
  /// first address; other methods never follow.
  int max_redirects = 5;
  /// Called as the body arrives: bytes so far and the announced total
  /// (nullopt when the server gives none).
  std::function<void(std::uint64_t received, std::optional<std::uint64_t> total)>
      on_progress;
};

struct http_response {
  int status = 0;
  /// Header names in lower case, in the order received (last response only).
  header_list headers;
  std::string body;
  /// The address that answered, after redirects.
  std::string url;

  bool success() const { return status >= 200 && status <= 299; }
  /// The first header of that name (lower case), or nullptr.
  const std::string *header(std::string_view name) const;
};

/// Sends the request. A failure (refused address, transport error, time-out,
/// too large an answer) carries a sentence; any HTTP status is a success of
/// the exchange.
result<http_response> send(const http_request &request);

result<http_response> get(std::string url,
                          std::chrono::milliseconds timeout = std::chrono::seconds(15));
/// POSTs `body` as compact JSON, object keys in ascending byte order, with
/// the content type "application/json".
result<http_response> post_json(std::string url, const nlohmann::json &body,
                                 std::chrono::milliseconds timeout = std::chrono::seconds(15));
result<http_response> post_json(std::string url, const nlohmann::ordered_json &body,
                                 std::chrono::milliseconds timeout = std::chrono::seconds(15));
result<http_response> post_bytes(std::string url, std::string bytes,
                                 std::string content_type,
                                 std::chrono::milliseconds timeout = std::chrono::seconds(15));

/// Compact JSON with the keys of every object in ascending byte order.
std::string sorted_json(const nlohmann::ordered_json &value);

/// True for https addresses and for http addresses whose host is 127.0.0.1.
bool url_allowed(std::string_view url);

/// The standard reason phrase ("Service Unavailable"), or "" for a code
/// without one.
std::string_view status_phrase(int code);
/// "503 Service Unavailable"; "599 <unknown status code>" without a phrase.
std::string status_text(int code);

} // namespace quillfern::net
