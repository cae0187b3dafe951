/*
 * Registers the basic commands that need only the request and the data folder. The title bar
 * setting lives in window.json there: reading treats a missing or unusable file as false, while
 * writing reports failures to the caller. All the commands run inline, so their file access
 * happens within the dispatcher's call.
 */
#include "host_commands.hpp"

#include "platform/file_system.hpp"
#include "shell/app_shell.hpp"

namespace quillfern {

namespace {

using shell::json;

// 1 << 20 is 1048576, the limit passed when window.json is read.
constexpr std::size_t window_file_limit = 1 << 20;

bool read_title_bar_split(const std::optional<std::filesystem::path> &dir) {
  if (!dir)
    return false;
  auto text = platform::read_at_most((*dir / "window.json").string(),
                                     window_file_limit);
  if (!text)
    return false;
  // With exceptions off, broken JSON gives a discarded value, which is not an object and so ends
  // in false below.
  json saved = json::parse(text.value(), nullptr, /* allow_exceptions */ false);
  if (!saved.is_object())
    return false;
  auto it = saved.find("split");
  if (it == saved.end())
    return false;
  // The type is tested first because get<bool> throws on other types; {"split": 1} therefore reads
  // as false.
  return it->is_boolean() && it->get<bool>();
}

json write_title_bar_split(const std::optional<std::filesystem::path> &dir,
                           bool split) {
  if (!dir)
    throw shell::command_error("No folder for the app's data");
  // The folder may not exist before the first save, so it is made before the file is written.
  if (auto made = platform::make_folders(dir->string()); !made)
    throw shell::command_error(made.error());
  // Pretty form, two-space indent, no line break after the closing brace.
  std::string text = split ? "{\n  \"split\": true\n}" : "{\n  \"split\": false\n}";
  if (auto written = platform::write_file((*dir / "window.json").string(), text);
      !written)
    throw shell::command_error(written.error());
  return nullptr;
}

} // namespace

void register_host_core_commands(shell::command_table &table,
                                 std::optional<std::filesystem::path> data_dir) {
  using shell::run_kind;
  table.add("title_bar_split", run_kind::inline_call,
            [data_dir](const shell::request &) -> json {
              return read_title_bar_split(data_dir);
            });
  table.add("set_title_bar_split", run_kind::inline_call,
            [data_dir](const shell::request &req) -> json {
              // A bad argument throws here, before the file is touched.
              bool split = shell::arg<bool>(req, "split");
              return write_title_bar_split(data_dir, split);
            });
  table.add("dev_start", run_kind::inline_call,
            [](const shell::request &) -> json {
              // The answer is fixed: empty lists, nulls and false, whatever the request holds.
              json start = json::object();
              start["files"] = json::array();
              start["look"] = nullptr;
              start["background"] = false;
              start["crash"] = json::array();
              start["review"] = nullptr;
              return start;
            });
  table.add("report_blocked", run_kind::inline_call,
            [](const shell::request &req) -> json {
              // Read only to check the argument; the report goes nowhere.
              (void)shell::arg<std::string>(req, "text");
              return nullptr;
            });
  table.add("quit_app", run_kind::inline_call,
            [](const shell::request &req) -> json {
              // A request may carry no shell; the command then does nothing and still answers
              // null.
              if (req.shell)
                req.shell->request_exit(0);
              return nullptr;
            });
}

} // namespace quillfern
