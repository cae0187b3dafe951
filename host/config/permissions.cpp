/*
 * Decides whether a window may call a platform command and whether the opener may open an address.
 * The grant table is flattened once into sorted "plugin:<set>|<name>" keys, which serve both the
 * public listing and the lookup made for a command. A listed key must also come from a window
 * whose label matches one of the window patterns. Addresses take a separate path: the scheme is
 * checked and lowercased, then the whole text is matched against the opener patterns. Keys and
 * compiled patterns are function-local statics, built on first use and kept until exit.
 */
#include "permissions.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "glob_pattern.hpp"

namespace quillfern::config {

namespace {

// Views into string literals, so nothing here owns text. Names are stored without their set, which
// is joined on when the keys are built.
struct command_set {
  std::string_view set;
  std::vector<std::string_view> names;
};

// The default sets of the shell's core plugins, the dialog, opener and
// updater sets, and the single commands the interface needs beyond them.
const command_set granted_sets[] = {
    {"app",
     {"bundle_type", "identifier", "name", "register_listener",
      "remove_listener", "supports_multiple_windows", "version",
      "shell_version"}},
    {"clipboard-manager", {"write_text"}},
    {"dialog", {"message", "open", "save"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"menu",
     {"append", "create_default", "get", "insert", "is_checked", "is_enabled",
      "items", "new", "popup", "prepend", "remove", "remove_at",
      "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
      "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked",
      "set_enabled", "set_icon", "set_text", "text"}},
    {"opener", {"open_path", "open_url", "reveal_item_in_dir"}},
    {"path",
     {"basename", "dirname", "extname", "is_absolute", "join", "normalize",
      "resolve", "resolve_directory"}},
    {"process", {"restart"}},
    {"resources", {"close"}},
    {"tray",
     {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
      "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click",
      "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
    {"updater", {"check", "download", "download_and_install", "install"}},
    {"webview",
     {"create_webview_window", "get_all_webviews", "internal_toggle_devtools",
      "webview_position", "webview_size"}},
    {"window",
     {"activity_name", "available_monitors", "close", "current_monitor",
      "cursor_position", "get_all_windows", "inner_position", "inner_size",
      "internal_toggle_maximize", "is_always_on_top", "is_closable",
      "is_decorated", "is_enabled", "is_focused", "is_fullscreen",
      "is_maximizable", "is_maximized", "is_minimizable", "is_minimized",
      "is_resizable", "is_visible", "monitor_from_point", "outer_position",
      "outer_size", "primary_monitor", "scale_factor", "scene_identifier",
      "set_always_on_top", "set_focus", "set_theme", "set_title",
      "start_dragging", "theme", "title"}},
};

// The static is initialised once, even when threads race on the first call, and is not changed
// afterwards. References and spans into it therefore stay valid while the program runs.
const std::vector<std::string> &allowed_keys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> out;
    for (const auto &s : granted_sets)
      for (auto name : s.names) {
        // For example, set "process" and name "restart" give "plugin:process|restart".
        std::string key = "plugin:";
        key.append(s.set).append("|").append(name);
        out.push_back(std::move(key));
      }
    // The lookup is a binary search, which gives wrong answers on unsorted keys.
    std::sort(out.begin(), out.end());
    return out;
  }();
  return keys;
}

// The array length is deduced from the argument, so a pattern added to the header's list is picked
// up without a count to update. Each text must be a valid pattern, because the result is unwrapped
// without a check.
template <std::size_t N>
std::vector<glob_pattern> compile_all(const std::string_view (&texts)[N]) {
  std::vector<glob_pattern> out;
  for (auto t : texts)
    out.push_back(glob_pattern::compile(t).value());
  return out;
}

// An empty pattern list matches nothing.
bool any_matches(const std::vector<glob_pattern> &patterns,
                 std::string_view text) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const auto &p) { return p.matches(text); });
}

} // namespace

std::span<const std::string> allowed_platform_commands() {
  return allowed_keys();
}

std::optional<std::string> check_platform_command(std::string_view key,
                                                  std::string_view window_label) {
  if (!key.starts_with("plugin:"))
    return std::nullopt;
  static const auto windows = compile_all(window_patterns);
  const auto &keys = allowed_keys();
  // The transparent comparison lets the view be compared with the stored strings directly, without
  // building a temporary string.
  bool listed = std::binary_search(keys.begin(), keys.end(), key,
                                   std::less<>{});
  // An unlisted key and a window outside the grant get the same refusal, so the message does not
  // tell which test failed.
  if (listed && any_matches(windows, window_label))
    return std::nullopt;
  return "Command " + std::string(key) + " not allowed by ACL";
}

bool opener_url_allowed(std::string_view url) {
  static const auto patterns = compile_all(opener_url_patterns);
  // The missing-colon test comes first, so an empty address returns before url[0] is read.
  auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0 ||
      !std::isalpha(static_cast<unsigned char>(url[0])))
    return false;
  std::string normal(url);
  for (std::size_t i = 0; i < colon; ++i) {
    // The character functions are undefined for negative values, which a plain char can hold.
    unsigned char c = static_cast<unsigned char>(normal[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
      return false;
    normal[i] = static_cast<char>(std::tolower(c));
  }
  // Control characters and spaces have no place in an address to open.
  if (std::any_of(normal.begin(), normal.end(), [](char c) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
        // refused as control characters.
        return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f;
      }))
    return false;
  return any_matches(patterns, normal);
}

} // namespace quillfern::config
