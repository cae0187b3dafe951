/*
 * Turns the site's "/offers.json" into a list of announcements that all have the same shape. fetch
 * downloads and parses the document, then read_document runs each entry through read_announcement
 * and keeps those that come back. One ordered field table drives the reading: object entries are
 * looked up by key, array entries by position. An invalid entry is dropped alone, while a failed
 * download or parse gives an empty list and a line on standard error.
 */
#include "announcements.hpp"

#include <cstdio>

#include "net/http_client.hpp"

namespace quillfern::announcements {

namespace {

using shell::json;

enum class kind { text, optional_text, plans, flag, action };

struct field {
  const char *key;
  kind type;
  json fallback; ///< discarded for required fields
  bool required;
};

// The order here carries meaning twice: it is the position of each value in the array form and the
// order in which the keys are written out. A field inserted in the middle would shift the meaning
// of the later positions in array entries.
const std::vector<field> &fields() {
  static const std::vector<field> list = {
      {"id", kind::text, nullptr, true},
      {"style", kind::text, "card", false},
      {"kind", kind::text, "news", false},
      {"label", kind::optional_text, nullptr, false},
      {"title", kind::text, nullptr, true},
      {"message", kind::optional_text, nullptr, false},
      {"action", kind::action, nullptr, true},
      {"starts", kind::optional_text, nullptr, false},
      {"ends", kind::optional_text, nullptr, false},
      {"plans", kind::plans, json::array(), false},
      {"countdown", kind::flag, false, false},
  };
  return list;
}

// Accepts {"label":..,"url":..} or the pair [label, url] and gives the object form for both. Other
// members of an object are dropped, because only the two known ones are copied.
std::optional<json> read_action(const json &value) {
  const json *label = nullptr, *url = nullptr;
  if (value.is_object()) {
    auto l = value.find("label"), u = value.find("url");
    if (l == value.end() || u == value.end())
      return std::nullopt;
    label = &*l;
    url = &*u;
  } else if (value.is_array() && value.size() == 2) {
    label = &value[0];
    url = &value[1];
  } else {
    return std::nullopt;
  }
  if (!label->is_string() || !url->is_string())
    return std::nullopt;
  json out = json::object();
  out["label"] = *label;
  out["url"] = *url;
  return out;
}

// Null passes for optional_text alone, so "style": null invalidates an entry while leaving "style"
// out gives "card".
std::optional<json> read_value(const field &f, const json &v) {
  switch (f.type) {
  case kind::text:
    return v.is_string() ? std::optional<json>(v) : std::nullopt;
  case kind::optional_text:
    return v.is_string() || v.is_null() ? std::optional<json>(v) : std::nullopt;
  case kind::flag:
    return v.is_boolean() ? std::optional<json>(v) : std::nullopt;
  case kind::plans:
    if (!v.is_array())
      return std::nullopt;
    for (const auto &p : v)
      if (!p.is_string())
        return std::nullopt;
    return v;
  case kind::action:
    return read_action(v);
  }
  return std::nullopt;
}

} // namespace

std::optional<json> read_announcement(const json &entry) {
  const auto &list = fields();
  json out = json::object();
  if (entry.is_object()) {
    for (const auto &f : list) {
      auto it = entry.find(f.key);
      if (it == entry.end()) {
        if (f.required)
          return std::nullopt;
        out[f.key] = f.fallback;
        continue;
      }
      auto value = read_value(f, *it);
      // A value that is present but of the wrong type rejects the entry even for an optional
      // field; the fallback covers absence only.
      if (!value)
        return std::nullopt;
      out[f.key] = std::move(*value);
    }
  } else if (entry.is_array()) {
    // An array longer than the table is refused, not cut. A shorter one is filled up: seven values
    // reach as far as "action", the last required field, and the other four take their fallbacks.
    if (entry.size() > list.size())
      return std::nullopt;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const auto &f = list[i];
      if (i >= entry.size()) {
        if (f.required)
          return std::nullopt;
        out[f.key] = f.fallback;
        continue;
      }
      auto value = read_value(f, entry[i]);
      if (!value)
        return std::nullopt;
      out[f.key] = std::move(*value);
    }
  } else {
    return std::nullopt;
  }
  // Both keys hold strings by now, since each is required and read_value let only strings through,
  // so get cannot throw here.
  if (out["id"].get<std::string>().empty() || out["title"].get<std::string>().empty())
    return std::nullopt;
  if (out["action"]["url"].get<std::string>().rfind("https://", 0) != 0)
    return std::nullopt;
  return out;
}

json read_document(const json &document) {
  json list = json::array();
  if (!document.is_object())
    return list;
  auto it = document.find("announcements");
  if (it == document.end() || !it->is_array())
    return list;
  for (const auto &entry : *it)
    if (auto read = read_announcement(entry))
      list.push_back(std::move(*read));
  return list;
}

json fetch(const std::string &site_base) {
  net::http_request request;
  request.url = site_base + "/offers.json";
  request.timeout = std::chrono::seconds(10);
  request.max_body = max_document_bytes;
  request.headers = {{"Accept", "*/*"}};
  auto answer = net::send(request);
  std::string failure;
  json document;
  if (!answer) {
    failure = answer.error();
  } else if (!answer.value().success()) {
    failure = "offers.json answered " + net::status_text(answer.value().status);
  } else {
    try {
      document = json::parse(answer.value().body);
    } catch (const json::exception &e) {
      failure = std::string("error decoding response body: ") + e.what();
    }
  }
  // An empty failure text is the mark of success; the document has been parsed only in that case.
  if (!failure.empty()) {
    std::fprintf(stderr, "No announcements: %s\n", failure.c_str());
    return json::array();
  }
  return read_document(document);
}

void register_announcements_command(shell::command_table &table, std::string site_base) {
  // The HTTP client blocks, so the job runs on a blocking thread of the pool.
  table.add("announcements", shell::run_kind::blocking,
            [site_base](const shell::request &) -> json { return fetch(site_base); });
}

} // namespace quillfern::announcements
