#include "bridge_checks.hpp"

#include <random>

#include "asset_protocol.hpp"

namespace quillfern::shell {

namespace {

// Copying or writing a JSON value takes one call per level, so a body
// nested deeper than any argument needs is refused before it is kept.
constexpr int max_body_depth = 64;

std::vector<std::pair<std::string, std::string>> cors_headers() {
  return {{"Access-Control-Allow-Origin", std::string(app_origin)},
          {"Access-Control-Allow-Methods", "POST"},
          {"Access-Control-Allow-Headers", "*"},
          {"Cache-Control", "no-store"}};
}

const std::string *header(const std::map<std::string, std::string> &headers,
                          std::string_view name) {
  auto it = headers.find(std::string(name));
  return it == headers.end() ? nullptr : &it->second;
}

} // namespace

std::string make_invoke_key() {
  std::random_device source;
  static constexpr char digits[] = "0123456789abcdef";
  std::string key;
  for (int i = 0; i < 8; ++i) {
    std::uint32_t word = source();
    for (int j = 0; j < 8; ++j, word >>= 4)
      key.push_back(digits[word & 15]);
  }
  return key;
}

bridge_verdict check_bridge_request(const bridge_caller &caller,
                                    std::string_view run_key) {
  if (!caller.from_our_view)
    return bridge_verdict::refuse;
  const std::string *origin = header(caller.headers, "origin");
  if (!origin || *origin != app_origin)
    return bridge_verdict::refuse;
  if (caller.method == "OPTIONS")
    return bridge_verdict::preflight;
  if (caller.method != "POST")
    return bridge_verdict::refuse;
  const std::string *key = header(caller.headers, invoke_key_header);
  if (run_key.empty() || !key || *key != run_key)
    return bridge_verdict::refuse;
  return bridge_verdict::answer;
}

std::string command_name_from_uri(std::string_view uri) {
  auto scheme = uri.find("://");
  if (scheme == std::string_view::npos)
    return {};
  uri.remove_prefix(scheme + 3);
  auto slash = uri.find('/');
  if (slash == std::string_view::npos)
    return {};
  uri.remove_prefix(slash + 1);
  uri = uri.substr(0, uri.find_first_of("?#"));
  return percent_decode(uri);
}

result<request> read_bridge_request(std::string name,
                                    std::map<std::string, std::string> headers,
                                    const bytes &body) {
  request req;
  req.name = std::move(name);
  const std::string *type = header(headers, "content-type");
  bool is_json = type && type->rfind("application/json", 0) == 0;
  if (is_json) {
    if (body.empty()) {
      req.body = json::object();
    } else {
      bool too_deep = false;
      json::parser_callback_t keep = [&](int depth, json::parse_event_t,
                                         json &) {
        too_deep = too_deep || depth > max_body_depth;
        return !too_deep;
      };
      json value = json::parse(body.begin(), body.end(), keep,
                               /* allow_exceptions */ false);
      if (too_deep)
        return fail("The request body is nested too deeply.");
      if (value.is_discarded())
        return fail("The request body is not valid JSON.");
      req.body = std::move(value);
    }
  } else {
    req.body = body;
  }
  req.headers = std::move(headers);
  return req;
}

bridge_answer encode_reply(const reply &answer) {
  bridge_answer out;
  out.headers = cors_headers();
  if (answer.ok() && answer.value().is_string()) {
    // A text answer goes as it is: a big document's text then needs no JSON
    // parse in the page, only decoding (which replaces invalid UTF-8 too).
    out.status = 200;
    out.content_type = "text/plain; charset=utf-8";
    out.body = answer.value().get_ref<const std::string &>();
  } else if (answer.ok()) {
    out.status = 200;
    out.content_type = "application/json";
    out.body = answer.value().dump(-1, ' ', false, json::error_handler_t::replace);
  } else {
    out.status = 400;
    out.content_type = "text/plain; charset=utf-8";
    out.body = answer.error();
  }
  return out;
}

bridge_answer refusal() {
  bridge_answer out;
  out.status = 403;
  out.content_type = "text/plain; charset=utf-8";
  out.body = "Forbidden";
  out.headers = {{"Cache-Control", "no-store"}};
  return out;
}

json page_init(std::string_view key, std::string_view label,
               std::string_view media_base, const json &page_values) {
  json init = {{"key", key}, {"label", label}};
  if (!media_base.empty())
    init["mediaBase"] = media_base;
  init["assetBase"] = platform::asset_base;
  init["ipcBase"] = platform::ipc_base;
  if (page_values.is_object())
    for (const auto &[name, value] : page_values.items())
      if (!init.contains(name))
        init[name] = value;
  return init;
}

bridge_answer preflight_answer() {
  bridge_answer out;
  out.status = 204;
  out.headers = cors_headers();
  out.headers.emplace_back("Access-Control-Max-Age", "600");
  return out;
}

} // namespace quillfern::shell
