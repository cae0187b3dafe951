#include "bridge_messages.hpp"

#include <cctype>

#include "shell/base64.hpp"

namespace quillfern::shell::win32 {

namespace {

// As for the http form: a body nested deeper than any argument needs is
// refused before it is kept (the message adds one level).
constexpr int max_depth = 65;

std::string dump(const json &value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

} // namespace

std::optional<bytes> decode_base64(std::string_view text) {
  while (!text.empty() && text.back() == '=')
    text.remove_suffix(1);
  if (text.size() % 4 == 1)
    return std::nullopt;
  bytes out;
  out.reserve(text.size() / 4 * 3 + 2);
  std::uint32_t acc = 0;
  int bits = 0;
  for (unsigned char c : text) {
    int v = base64_value(c);
    if (v < 0)
      return std::nullopt;
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>((acc >> bits) & 0xff));
    }
  }
  return out;
}

std::variant<bridge_message, bridge_message_error>
parse_bridge_message(std::string_view text) {
  bool too_deep = false;
  json::parser_callback_t keep = [&](int depth, json::parse_event_t, json &) {
    too_deep = too_deep || depth > max_depth;
    return !too_deep;
  };
  json root = json::parse(text.begin(), text.end(), keep,
                          /* allow_exceptions */ false);
  if (too_deep)
    return bridge_message_error{std::nullopt, "The request body is nested too deeply."};
  if (root.is_discarded() || !root.is_object())
    return bridge_message_error{std::nullopt, "The request is not a bridge message."};

  std::optional<json> id;
  if (auto it = root.find("id"); it != root.end() && (it->is_number() || it->is_string()))
    id = *it;
  if (!id)
    return bridge_message_error{std::nullopt, "The request has no id."};
  auto fail_with = [&](std::string message) {
    return bridge_message_error{id, std::move(message)};
  };

  bridge_message out;
  out.id = *id;
  if (auto it = root.find("key"); it != root.end() && it->is_string())
    out.key = it->get<std::string>();
  auto cmd = root.find("cmd");
  if (cmd == root.end() || !cmd->is_string())
    return fail_with("The request names no command.");
  out.call.name = cmd->get<std::string>();

  if (auto h = root.find("headers"); h != root.end() && !h->is_null()) {
    if (!h->is_object())
      return fail_with("The request's headers are not an object.");
    for (const auto &[name, value] : h->items()) {
      if (!value.is_string())
        return fail_with("The request header " + name + " is not a text.");
      std::string lower = name;
      for (char &c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      out.call.headers[lower] = value.get<std::string>();
    }
  }

  auto raw = root.find("bytes");
  if (raw != root.end() && !raw->is_null()) {
    if (!raw->is_string())
      return fail_with("The request's bytes are not base64 text.");
    auto decoded = decode_base64(raw->get_ref<const std::string &>());
    if (!decoded)
      return fail_with("The request's bytes are not base64 text.");
    out.call.body = std::move(*decoded);
  } else if (auto args = root.find("args"); args != root.end() && !args->is_null()) {
    out.call.body = std::move(*args);
  } else {
    out.call.body = json::object();
  }
  return out;
}

std::string answer_message(const json &id, const reply &answer) {
  json out = json::object();
  out["id"] = id;
  out["ok"] = answer.ok();
  if (answer.ok())
    out["value"] = answer.value();
  else
    out["error"] = answer.error();
  return dump(out);
}

std::string event_message(std::string_view event, const json &payload) {
  json out = json::object();
  out["event"] = std::string(event);
  out["payload"] = payload;
  return dump(out);
}

bool from_app_origin(std::string_view source, std::string_view app_origin) {
  if (source.size() <= app_origin.size() ||
      source.substr(0, app_origin.size()) != app_origin)
    return false;
  char next = source[app_origin.size()];
  return next == '/';
}

} // namespace quillfern::shell::win32
