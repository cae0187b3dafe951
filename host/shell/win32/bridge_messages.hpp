#pragma once
// The command bridge over the web view's message channel: reading a page's
// request and writing answers and events (formats in README.md).

#include <optional>
#include <variant>
#include <string>
#include <string_view>

#include "shell/command.hpp"
#include "shell/result.hpp"

namespace quillfern::shell::win32 {

/// One request as the page posted it.
struct bridge_message {
  json id;         ///< echoed in the answer
  std::string key; ///< the run's key, as the page sent it
  request call;    ///< name, payload and headers; no window or shell yet
};

/// Reads a message's JSON text. A failure carries the id when the message
/// had one, so that the page can still be answered.
struct bridge_message_error {
  std::optional<json> id;
  std::string message;
};
std::variant<bridge_message, bridge_message_error>
parse_bridge_message(std::string_view text);

/// {"id":…,"ok":true,"value":…} or {"id":…,"ok":false,"error":"…"}.
std::string answer_message(const json &id, const reply &answer);
/// {"event":…,"payload":…}.
std::string event_message(std::string_view event, const json &payload);

/// Standard base64 (with or without padding); nullopt on any other byte.
std::optional<bytes> decode_base64(std::string_view text);

/// Whether a message's source address is a page of the app origin.
bool from_app_origin(std::string_view source, std::string_view app_origin);

} // namespace quillfern::shell::win32
