/*
 * Keeps the statistics switch and installation id in a small JSON file and turns captured events
 * into detached HTTP posts. An event runs from capture through event_body to send_usage_event,
 * which hands the finished text to the spawn option. State changes load, modify and save under
 * m_lock; load_state and save_state take m_memory_mutex inside it, so m_lock comes first. capture
 * takes m_lock itself and must be called without it.
 */
#include "telemetry.hpp"

#include <chrono>
#include <cstring>
#include <set>
#include <stdexcept>
#include <vector>

#include "net/http_client.hpp"
#include "platform/file_system.hpp"
#include "platform/system.hpp"

namespace quillfern::telemetry {

namespace {

constexpr std::size_t state_file_limit = 1 << 20;

using ojson = nlohmann::ordered_json;


} // namespace

std::optional<nlohmann::json> parse_strict(std::string_view text) {
  std::vector<std::set<std::string>> open;
  bool duplicate = false;
  // The stack holds one key set per open object, so a name may recur at another depth:
  // {"a":{"a":1}} passes, while {"a":1,"a":2} fails the second insert and sets duplicate.
  auto cb = [&](int, nlohmann::json::parse_event_t event, nlohmann::json &parsed) {
    using ev = nlohmann::json::parse_event_t;
    if (event == ev::object_start)
      open.emplace_back();
    else if (event == ev::object_end && !open.empty())
      open.pop_back();
    else if (event == ev::key && !open.empty() &&
             !open.back().insert(parsed.get<std::string>()).second)
      duplicate = true;
    return true;
  };
  nlohmann::json value = nlohmann::json::parse(text.begin(), text.end(), cb, false);
  if (value.is_discarded() || duplicate)
    return std::nullopt;
  return value;
}

std::string serialise_state(const state &s) {
  ojson j = ojson::object();
  j["id"] = s.id ? ojson(*s.id) : ojson(nullptr);
  j["on"] = s.on;
  j["notice_seen"] = s.notice_seen;
  j["existing"] = s.existing;
  j["opened_on"] = s.opened_on ? ojson(*s.opened_on) : ojson(nullptr);
  return j.dump(2);
}

// An absent key keeps the default of state and an unknown key is ignored, but one known key with a
// value of the wrong type refuses the whole text.
std::optional<state> parse_state(std::string_view text) {
  auto parsed = parse_strict(text);
  if (!parsed || !parsed->is_object())
    return std::nullopt;
  const nlohmann::json &j = *parsed;
  state s;
  if (auto it = j.find("id"); it != j.end()) {
    if (it->is_string())
      s.id = it->get<std::string>();
    else if (!it->is_null())
      return std::nullopt;
  }
  for (auto [key, field] : {std::pair{"on", &s.on}, std::pair{"notice_seen", &s.notice_seen},
                            std::pair{"existing", &s.existing}}) {
    if (auto it = j.find(key); it != j.end()) {
      if (!it->is_boolean())
        return std::nullopt;
      *field = it->get<bool>();
    }
  }
  if (auto it = j.find("opened_on"); it != j.end()) {
    // The parser stores non-negative integers as unsigned, so 20000 passes while -1 and 1.5 are
    // refused.
    if (it->is_number_unsigned())
      s.opened_on = it->get<std::uint64_t>();
    else if (!it->is_null())
      return std::nullopt;
  }
  return s;
}

std::uint64_t day_number(std::int64_t unix_seconds) {
  // The sign is tested before the cast, which would turn -1 into a huge day count.
  return unix_seconds < 0 ? 0 : static_cast<std::uint64_t>(unix_seconds) / 86400u;
}

std::string new_installation_id() {
  unsigned char b[16];
  if (auto got = platform::random_bytes(b, sizeof b); !got)
    throw std::runtime_error("could not retrieve random bytes for uuid: " + got.error());
  // The high half of byte 6 becomes the version digit 4, so 0xAB turns into 0x4B. The top two bits
  // of byte 8 become 10, so 0xFF turns into 0xBF and its first digit is 8, 9, a or b.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10)
      out += '-';
    out += hex[b[i] >> 4];
    out += hex[b[i] & 0x0F];
  }
  return out;
}

ojson status_json(bool on, bool notice_seen, bool existing) {
  ojson j = ojson::object();
  j["available"] = true;
  j["on"] = on;
  j["notice_seen"] = notice_seen;
  j["existing"] = existing;
  return j;
}

service::service(options opts) : m_opts(std::move(opts)) {}

std::int64_t service::now() const {
  if (m_opts.now)
    return m_opts.now();
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void service::set_pending_crash_step(std::function<void()> step) {
  m_pending_crash = std::move(step);
}

std::optional<std::filesystem::path> service::state_path() const {
  if (!m_opts.data_dir)
    return std::nullopt;
  return *m_opts.data_dir / "telemetry.json";
}

std::optional<state> service::load_state() const {
  auto path = state_path();
  std::optional<state> read;
  if (path)
    if (auto text = platform::read_at_most(path->string(), state_file_limit))
      read = parse_state(text.value());
  // A valid file wins and refreshes the remembered copy; an absent or refused one falls back to
  // that copy, which is still empty before the first load or save.
  std::lock_guard lock(m_memory_mutex);
  if (read) {
    m_memory = read;
    return read;
  }
  return m_memory;
}

void service::save_state(const state &s) const {
  {
    // Memory is set before the path check and the write, so the choice holds for the run even
    // without a folder or after a failed write.
    std::lock_guard lock(m_memory_mutex);
    m_memory = s;
  }
  auto path = state_path();
  if (!path)
    return;
  (void)platform::make_folders(path->parent_path().string());
  (void)platform::write_file(path->string(), serialise_state(s));
}

body_json service::common_properties() const {
  body_json p = body_json::object();
  p["app_version"] = m_opts.app_version;
  p["os"] = std::string(platform::os_name());
#if defined(__aarch64__) || defined(_M_ARM64)
  p["arch"] = "aarch64";
#else
  p["arch"] = "x86_64";
#endif
  return p;
}

body_json service::event_body(std::string_view event, const std::string &id,
                              body_json properties) const {
  // Common properties go in first, so an event property of the same name replaces the common one.
  body_json merged = common_properties();
  if (properties.is_object())
    for (auto &[key, value] : properties.items())
      merged[key] = value;
  body_json body = body_json::object();
  body["api_key"] = m_opts.project_key;
  body["event"] = std::string(event);
  body["distinct_id"] = id;
  body["properties"] = std::move(merged);
  return body;
}

void service::send_usage_event(body_json body) const {
  if (!m_opts.spawn)
    return;
  std::string url = m_opts.analytics_host + "/capture/";
  std::string text = body.dump();
  m_opts.spawn([url = std::move(url), text = std::move(text)] {
    // The outcome is dropped: no retry, no trace.
    (void)net::post_bytes(url, text, "application/json", std::chrono::seconds(15));
  });
}

ojson service::telemetry_start(bool existing) {
  state kept;
  {
    std::lock_guard lock(m_lock);
    auto loaded = load_state();
    // The argument counts only when no state is found: existing=true then starts with statistics
    // off, existing=false with them on.
    if (!loaded) {
      loaded = state{};
      loaded->on = !existing;
      loaded->existing = existing;
    }
    save_state(*loaded);
    kept = *loaded;
  }
  auto current = load_state();
  if (!current || current->on) {
    std::uint64_t today = day_number(now());
    bool due = false;
    {
      std::lock_guard lock(m_lock);
      auto s = load_state();
      if (!s) {
        s = state{};
        due = true;
      } else {
        due = !s->opened_on || *s->opened_on != today;
      }
      // The day is stored under the same lock that tested it, so a second start on that day finds
      // it equal and sends nothing.
      s->opened_on = today;
      save_state(*s);
    }
    // capture locks m_lock, which is not recursive, so the locked block above must have ended.
    if (due)
      capture("app_opened", body_json::object());
  }
  if (m_pending_crash)
    m_pending_crash();
  return status_json(kept.on, kept.notice_seen, kept.existing);
}

ojson service::set_telemetry(bool on) {
  // Built before the id is reset below, since the request must carry the old one; without an id
  // there is nothing to delete and nothing is sent.
  if (auto s = load_state(); s && s->id && !on)
    send_usage_event(event_body("deletion_requested", *s->id, body_json::object()));
  state s;
  {
    std::lock_guard lock(m_lock);
    s = load_state().value_or(state{});
    s.on = on;
    s.notice_seen = true;
    if (!on)
      s.id.reset();
    save_state(s);
  }
  return status_json(on, true, s.existing);
}

ojson service::dismiss_notice() {
  state s;
  {
    std::lock_guard lock(m_lock);
    s = load_state().value_or(state{});
    s.notice_seen = true;
    save_state(s);
  }
  return status_json(s.on, true, s.existing);
}

void service::capture(std::string_view event, body_json properties) {
  state s;
  {
    std::lock_guard lock(m_lock);
    s = load_state().value_or(state{});
    // The id is made on the first capture while on, so an installation that stays off is given
    // none here.
    if (s.on && !s.id)
      s.id = new_installation_id();
    save_state(s);
  }
  if (!s.on)
    return;
  send_usage_event(event_body(event, *s.id, std::move(properties)));
}

} // namespace quillfern::telemetry
