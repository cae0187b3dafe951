#include "command.hpp"

#include <algorithm>

namespace quillfern::shell {

const std::string *request::header(std::string_view name) const {
  auto it = headers.find(std::string(name));
  return it == headers.end() ? nullptr : &it->second;
}

std::string describe_unexpected(const json &value) {
  switch (value.type()) {
  case json::value_t::null:
    return "null";
  case json::value_t::boolean:
    return std::string("boolean `") + (value.get<bool>() ? "true" : "false") +
           "`";
  case json::value_t::number_integer:
  case json::value_t::number_unsigned:
    return "integer `" + value.dump() + "`";
  case json::value_t::number_float:
    return "floating point `" + value.dump() + "`";
  case json::value_t::string:
    return "string " + value.dump();
  case json::value_t::array:
    return "sequence";
  case json::value_t::object:
    return "map";
  default:
    return "value";
  }
}

void throw_invalid_arg(const request &req, std::string_view key,
                       std::string_view reason) {
  std::string text = "invalid args `";
  text.append(key).append("` for command `").append(req.name).append("`: ");
  text.append(reason);
  throw command_error(text);
}

const json &require_member(const request &req, std::string_view key) {
  if (req.has_bytes()) {
    throw_invalid_arg(req, key,
                      "command " + req.name + " expected a value for key " +
                          std::string(key) +
                          " but the IPC call used a bytes payload");
  }
  const json &body = std::get<json>(req.body);
  if (body.is_object()) {
    auto it = body.find(std::string(key));
    if (it != body.end())
      return *it;
  }
  throw_invalid_arg(req, key,
                    "command " + req.name + " missing required key " +
                        std::string(key));
}

namespace {
[[noreturn]] void wrong_type(const request &req, std::string_view key,
                             const json &value, std::string_view expected) {
  throw_invalid_arg(req, key,
                    "invalid type: " + describe_unexpected(value) +
                        ", expected " + std::string(expected));
}
} // namespace

template <>
std::string arg<std::string>(const request &req, std::string_view key) {
  const json &v = require_member(req, key);
  if (!v.is_string())
    wrong_type(req, key, v, "a string");
  return v.get<std::string>();
}

template <> bool arg<bool>(const request &req, std::string_view key) {
  const json &v = require_member(req, key);
  if (!v.is_boolean())
    wrong_type(req, key, v, "a boolean");
  return v.get<bool>();
}

template <>
std::vector<std::string> arg<std::vector<std::string>>(const request &req,
                                                       std::string_view key) {
  const json &v = require_member(req, key);
  if (!v.is_array())
    wrong_type(req, key, v, "a sequence");
  std::vector<std::string> out;
  out.reserve(v.size());
  for (const json &item : v) {
    if (!item.is_string())
      wrong_type(req, key, item, "a string");
    out.push_back(item.get<std::string>());
  }
  return out;
}

template <> json arg<json>(const request &req, std::string_view key) {
  return require_member(req, key);
}

void command_table::add(std::string name, run_kind kind, handler fn) {
  if (find(name))
    throw std::logic_error("command registered twice: " + name);
  m_entries.push_back(std::make_unique<command_entry>(
      command_entry{std::move(name), kind, std::move(fn)}));
}

const command_entry *command_table::find(std::string_view name) const {
  auto it = std::find_if(m_entries.begin(), m_entries.end(),
                         [&](const auto &e) { return e->name == name; });
  return it == m_entries.end() ? nullptr : it->get();
}

} // namespace quillfern::shell
