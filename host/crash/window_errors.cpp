/*
 * Turns an interface error received as JSON into one "$exception" telemetry event. The command
 * handler parses its argument with read_window_error and rethrows a refusal as an invalid-argument
 * error of the command. A readable record then has to pass reported_errors::admit, and only after
 * that are its properties built and captured. The handler holds references to the service and to
 * the set of seen errors, so both must outlive the command table's use of it.
 */
#include "window_errors.hpp"

#include "scrub/scrub.hpp"

namespace quillfern::crash {

namespace {

using shell::json;
using telemetry::body_json;

constexpr std::size_t max_reports = 10;
constexpr std::size_t max_frames = 60;

// The command handler catches exactly this exception type and passes its text on as the reason.
[[noreturn]] void refuse(const std::string &reason) { throw std::invalid_argument(reason); }

std::string text_field(const json &v, const char *key) {
  if (!v.is_string())
    refuse("invalid type: " + shell::describe_unexpected(v) + ", expected a string");
  (void)key;
  return v.get<std::string>();
}

json frames_field(const json &v) {
  if (!v.is_array())
    refuse("invalid type: " + shell::describe_unexpected(v) + ", expected a sequence");
  return v;
}

// A null stack counts the same as one left out; any other value that is not a string is refused.
std::optional<std::string> stack_field(const json &v) {
  if (v.is_null())
    return std::nullopt;
  return text_field(v, "component_stack");
}

} // namespace

window_error read_window_error(const json &value) {
  window_error e;
  if (value.is_array()) {
    // The list form has no optional places: even a missing stack must be given, as null in the
    // fifth place.
    if (value.size() != 5)
      refuse("invalid length " + std::to_string(value.size()) +
             ", expected struct WindowError with 5 elements");
    e.source = text_field(value[0], "source");
    e.name = text_field(value[1], "name");
    e.message = text_field(value[2], "message");
    e.frames = frames_field(value[3]);
    e.component_stack = stack_field(value[4]);
    return e;
  }
  if (!value.is_object())
    refuse("invalid type: " + shell::describe_unexpected(value) + ", expected struct WindowError");
  // All three names are checked before any value is read, so a missing message is reported even
  // when source has the wrong type, and the at() calls below cannot fail.
  for (const char *key : {"source", "name", "message"})
    if (!value.contains(key))
      refuse(std::string("missing field `") + key + "`");
  e.source = text_field(value.at("source"), "source");
  e.name = text_field(value.at("name"), "name");
  e.message = text_field(value.at("message"), "message");
  // Without frames the struct's empty array stays; a null here is present but not an array, so it
  // is refused.
  if (auto it = value.find("frames"); it != value.end())
    e.frames = frames_field(*it);
  if (auto it = value.find("component_stack"); it != value.end())
    e.component_stack = stack_field(*it);
  return e;
}

// The key is the message and the dumped frames, so "same" with no frames gives "same|[]" and
// differs from "same" with one frame. Source, name and component stack do not make an error new.
// After ten keys every further error is refused for the life of the object, which also bounds the
// set.
bool reported_errors::admit(const window_error &e) {
  std::string key = e.message + "|" + e.frames.dump();
  // The check and the insert share one lock; otherwise two threads could both admit the same
  // error, or pass the limit together.
  std::lock_guard lock(m_lock);
  if (m_keys.size() >= max_reports || m_keys.count(key))
    return false;
  m_keys.insert(std::move(key));
  return true;
}

body_json window_error_properties(const window_error &e) {
  static const char *kept[] = {"colno", "lineno", "in_app", "platform",
                               "filename", "function", "chunk_id"};
  std::vector<body_json> objects;
  // Entries that are not objects are skipped, not refused. The others pass from shell::json to
  // body_json as text.
  for (const auto &f : e.frames)
    if (f.is_object())
      objects.push_back(body_json::parse(f.dump()));
  // The tail of the list is kept: 80 objects give 20, so 20 to 79 remain. The comparison keeps the
  // unsigned subtraction from wrapping when there are fewer than 60.
  std::size_t from = objects.size() > max_frames ? objects.size() - max_frames : 0;
  body_json frames = body_json::array();
  for (std::size_t i = from; i < objects.size(); ++i) {
    body_json f = body_json::object();
    // Only the listed keys are copied; a key the frame lacks stays absent instead of becoming
    // null.
    for (const char *key : kept)
      if (auto it = objects[i].find(key); it != objects[i].end())
        f[key] = *it;
    frames.push_back(std::move(f));
  }
  std::string name(scrub::trim_white_space(e.name));
  if (name.empty())
    name = "Error";
  body_json exception = {{"type", name},
                         {"value", scrub::scrub_personal_data(e.message, {})},
                         {"mechanism", {{"handled", false}, {"synthetic", false}}},
                         {"stacktrace", {{"type", "raw"}, {"frames", std::move(frames)}}}};
  body_json p = body_json::object();
  // The match is exact and case-sensitive; every source other than "render" gives "error".
  p["$exception_level"] = e.source == "render" ? "fatal" : "error";
  p["$exception_list"] = body_json::array({std::move(exception)});
  p["source"] = "window_" + e.source;
  // A missing stack is sent as an explicit null, so the property is present in every event.
  p["component_stack"] =
      e.component_stack
          ? body_json(scrub::scrub_personal_data(scrub::trim_white_space(*e.component_stack), {}))
          : body_json(nullptr);
  p["dev_build"] = false;
  return p;
}

void report_window_error(telemetry::service &svc, reported_errors &seen, const window_error &e) {
  // A repeat is dropped silently, and the command still answers null. Admission comes before
  // capture, so an error uses up its place whatever happens to the sending.
  if (!seen.admit(e))
    return;
  svc.capture("$exception", window_error_properties(e));
}

void register_window_error_command(shell::command_table &table, telemetry::service &svc,
                                   reported_errors &seen) {
  table.add("report_window_error", shell::run_kind::inline_call,
            [&svc, &seen](const shell::request &req) -> json {
              json raw = shell::arg<json>(req, "error");
              window_error e;
              try {
                // Only the reading is inside the try, so an std::invalid_argument from the
                // reporting step is not mistaken for a bad argument.
                e = read_window_error(raw);
              } catch (const std::invalid_argument &err) {
                shell::throw_invalid_arg(req, "error", err.what());
              }
              report_window_error(svc, seen, e);
              return nullptr;
            });
}

} // namespace quillfern::crash
