// The bridge's request reading and the dispatcher's argument checks: fields
// address, header lines ("name: value") and body. The request goes through
// the real reading and the real commands whose work stays in the process
// (clean_error, the statistics switch and events with no state folder and
// no sending, interface errors), plus stand-ins that read each argument
// type. Only a command's own refusal may come back as a failure: anything
// else reaches the fatal hook, which stops the run.

#include <optional>

#include "crash/window_errors.hpp"
#include "fuzz_input.hpp"
#include "lib/dispatcher.hpp"
#include "scrub/scrub_commands.hpp"
#include "shell/bridge_checks.hpp"
#include "shell/fatal.hpp"
#include "shell/task_pool.hpp"
#include "telemetry/events.hpp"

using namespace quillfern;
using shell::json;

namespace {

struct host {
  telemetry::service stats{telemetry::options{
      .data_dir = std::nullopt,
      .analytics_host = "http://127.0.0.1:9",
      .project_key = "phc_fuzz",
      .app_version = "0.2.1",
      .spawn = [](std::function<void()>) {},
      .now = [] { return std::int64_t{1'700'000'000}; }}};
  crash::reported_errors window_errors;
  shell::command_table table;
  task_pool pool{1, 1};
  std::optional<dispatcher> dispatch;

  host() {
    telemetry::register_telemetry_commands(table, stats);
    crash::register_window_error_command(table, stats, window_errors);
    scrub::register_scrub_commands(table);
    table.add("make_default", shell::run_kind::inline_call, [](const shell::request &r) {
      return json(shell::arg<std::vector<std::string>>(r, "exts"));
    });
    table.add("set_title_bar_split", shell::run_kind::inline_call, [](const shell::request &r) {
      return json(shell::arg<bool>(r, "split"));
    });
    table.add("read_text", shell::run_kind::inline_call, [](const shell::request &r) {
      return json(shell::arg<std::string>(r, "path"));
    });
    dispatch.emplace(table, pool);
    set_fatal_hook([](std::string_view thread, std::string_view message) {
      std::fprintf(stderr, "fatal on %.*s: %.*s\n", int(thread.size()), thread.data(),
                   int(message.size()), message.data());
      std::abort();
    });
  }
};

std::map<std::string, std::string> header_lines(std::string_view text) {
  std::map<std::string, std::string> out;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    std::size_t colon = line.find(": ");
    if (colon != std::string_view::npos)
      out[std::string(line.substr(0, colon))] = std::string(line.substr(colon + 2));
  }
  return out;
}

// Levels of nesting, counted without recursion.
std::size_t depth_of(const json &value) {
  std::size_t deepest = 0;
  std::vector<std::pair<const json *, std::size_t>> todo = {{&value, 1}};
  while (!todo.empty()) {
    auto [v, level] = todo.back();
    todo.pop_back();
    deepest = std::max(deepest, level);
    if (v->is_structured())
      for (const json &child : *v)
        todo.emplace_back(&child, level + 1);
  }
  return deepest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static host h;
  auto f = fuzz::fields(fuzz::as_text(data, size), 3);
  std::string name = shell::command_name_from_uri(f[0]);
  auto headers = header_lines(f[1]);
  (void)shell::check_bridge_request({"POST", headers, true}, "key");
  auto req = shell::read_bridge_request(name, headers, shell::bytes(f[2].begin(), f[2].end()));
  if (!req) {
    QF_FUZZ_CHECK(!req.error().empty(), "a refusal without a message");
    return 0;
  }
  // Copying and writing a value recurse once per level: deep bodies stay out.
  if (auto *body = std::get_if<json>(&req.value().body))
    QF_FUZZ_CHECK(depth_of(*body) <= 65, "a body nested too deeply was kept");
  int answers = 0;
  bool handled = (*h.dispatch)(std::move(req.value()), [&](shell::reply answer) {
    ++answers;
    if (!answer)
      QF_FUZZ_CHECK(!answer.error().empty(), "a failure without a message");
    auto encoded = shell::encode_reply(answer);
    QF_FUZZ_CHECK(encoded.status == (answer ? 200 : 400), "a reply with the wrong status");
  });
  QF_FUZZ_CHECK(answers == (handled ? 1 : 0), "a request answered other than once");
  return 0;
}
