#include "platform_commands.hpp"

#include <string>

#include "platform/page_origins.hpp"

namespace quillfern::shell {

namespace {

constexpr std::string_view k_prefix = "plugin:";

const json *member(const request &req, std::string_view key) {
  const json *body = std::get_if<json>(&req.body);
  if (!body || !body->is_object())
    return nullptr;
  auto it = body->find(std::string(key));
  return it == body->end() || it->is_null() ? nullptr : &*it;
}

/// The window a command acts on: `label` when given, else the caller.
std::string target_label(const request &req) {
  if (member(req, "label"))
    return arg<std::string>(req, "label");
  return req.window_label;
}

std::optional<double> number_member(const request &req, const json &options,
                                    std::string_view key) {
  auto it = options.find(std::string(key));
  if (it == options.end() || it->is_null())
    return std::nullopt;
  if (!it->is_number())
    throw_invalid_arg(req, key,
                      "invalid type: " + describe_unexpected(*it) +
                          ", expected f64");
  return it->get<double>();
}

std::optional<std::string> string_member(const request &req, const json &options,
                                         std::string_view key) {
  auto it = options.find(std::string(key));
  if (it == options.end() || it->is_null())
    return std::nullopt;
  if (!it->is_string())
    throw_invalid_arg(req, key,
                      "invalid type: " + describe_unexpected(*it) +
                          ", expected a string");
  return it->get<std::string>();
}

std::optional<bool> bool_member(const request &req, const json &options,
                                std::string_view key) {
  auto it = options.find(std::string(key));
  if (it == options.end() || it->is_null())
    return std::nullopt;
  if (!it->is_boolean())
    throw_invalid_arg(req, key,
                      "invalid type: " + describe_unexpected(*it) +
                          ", expected a boolean");
  return it->get<bool>();
}

/// Pop-out pages are the app's own: "index.html", "/index.html" or the same
/// on this system's app origin.
std::optional<std::string> own_page(std::string_view url) {
  const std::string origin = std::string(platform::app_origin) + "/";
  if (url.rfind(origin, 0) == 0)
    url.remove_prefix(origin.size());
  else if (url.find(':') != std::string_view::npos)
    return std::nullopt;
  while (!url.empty() && url.front() == '/')
    url.remove_prefix(1);
  return url.empty() ? std::string("index.html") : std::string(url);
}

window_spec read_window_options(const request &req) {
  json options = arg<json>(req, "options");
  if (!options.is_object())
    throw_invalid_arg(req, "options",
                      "invalid type: " + describe_unexpected(options) +
                          ", expected a map");
  window_spec spec;
  auto label = string_member(req, options, "label");
  if (!label || label->empty())
    throw_invalid_arg(req, "label", "a window needs a label");
  spec.label = *label;
  if (auto url = string_member(req, options, "url")) {
    auto page = own_page(*url);
    if (!page)
      throw command_error("Only the app's own pages open in a window.");
    spec.page = *page;
  }
  spec.title = string_member(req, options, "title").value_or("");
  spec.width = number_member(req, options, "width").value_or(spec.width);
  spec.height = number_member(req, options, "height").value_or(spec.height);
  spec.min_width = number_member(req, options, "minWidth");
  spec.min_height = number_member(req, options, "minHeight");
  spec.focus = bool_member(req, options, "focus").value_or(true);
  spec.always_on_top = bool_member(req, options, "alwaysOnTop").value_or(false);
  spec.create = true;
  return spec;
}

json done(const result<void> &r) {
  if (!r)
    throw command_error(r.error());
  return nullptr;
}

std::string event_name(const request &req) {
  std::string name = arg<std::string>(req, "event");
  if (name.empty())
    throw_invalid_arg(req, "event", "an event needs a name");
  return name;
}

json payload_of(const request &req) {
  const json *p = member(req, "payload");
  return p ? *p : json(nullptr);
}

std::string emit_target(const request &req) {
  json target = arg<json>(req, "target");
  if (target.is_string())
    return target.get<std::string>();
  if (target.is_object() && target.contains("label") &&
      target["label"].is_string())
    return target["label"].get<std::string>();
  throw_invalid_arg(req, "target",
                    "invalid type: " + describe_unexpected(target) +
                        ", expected a window label");
}

/// Commands answered at once; the dialog answers later and is handled apart.
json run_sync(std::string_view key, const request &req,
              platform_services &s, const shell_options &options) {
  if (key == "plugin:app|version")
    return options.app_version;
  if (key == "plugin:app|name")
    return options.app_name;
  if (key == "plugin:event|emit") {
    s.emit(event_name(req), payload_of(req));
    return nullptr;
  }
  if (key == "plugin:event|emit_to") {
    std::string target = emit_target(req);
    s.emit_to(target, event_name(req), payload_of(req));
    return nullptr;
  }
  if (key == "plugin:webview|create_webview_window")
    return done(s.create_window(read_window_options(req)));
  if (key == "plugin:window|set_title")
    return done(s.set_title(target_label(req), arg<std::string>(req, "value")));
  if (key == "plugin:window|title") {
    auto t = s.title(target_label(req));
    if (!t)
      throw command_error(t.error());
    return t.value();
  }
  if (key == "plugin:window|set_focus")
    return done(s.set_focus(target_label(req)));
  if (key == "plugin:window|set_always_on_top")
    return done(s.set_always_on_top(target_label(req), arg<bool>(req, "value")));
  if (key == "plugin:window|close")
    return done(s.close(target_label(req)));
  if (key == "plugin:window|set_theme") {
    std::optional<std::string> theme;
    if (const json *v = member(req, "value")) {
      if (!v->is_string() || (*v != "light" && *v != "dark"))
        throw_invalid_arg(req, "value",
                          "unknown variant " + v->dump() +
                              ", expected `light` or `dark`");
      theme = v->get<std::string>();
    }
    return done(s.set_theme(target_label(req), theme));
  }
  if (key == "plugin:window|start_dragging")
    return done(s.start_dragging(target_label(req)));
  if (key == "plugin:opener|open_url") {
    std::string url = arg<std::string>(req, "url");
    if (!options.url_allowed || !options.url_allowed(url))
      throw command_error("Not allowed to open url " + url);
    return done(s.open_url(url));
  }
  if (key == "plugin:opener|open_path") {
    std::string path = arg<std::string>(req, "path");
    if (!platform::is_absolute_path(path))
      throw command_error("Not allowed to open path " + path);
    if (options.open_path_refusal)
      if (auto refusal = options.open_path_refusal(path))
        throw command_error(*refusal);
    return done(s.open_path(path));
  }
  if (key == "plugin:opener|reveal_item_in_dir") {
    auto paths = arg<std::vector<std::string>>(req, "paths");
    if (paths.empty())
      throw_invalid_arg(req, "paths", "no paths given");
    return done(s.reveal(paths));
  }
  if (key == "plugin:clipboard-manager|write_text")
    return done(s.write_clipboard(arg<std::string>(req, "text")));
  if (key == "plugin:process|restart")
    return done(s.restart());
  if (key == "plugin:updater|check")
    return nullptr;
  throw command_error("Command " + std::string(key) + " not found");
}

} // namespace

bool is_platform_command(std::string_view name) {
  return name.rfind(k_prefix, 0) == 0;
}

void run_platform_command(const request &req, platform_services &services,
                          const shell_options &options, responder respond) {
  const std::string &key = req.name;
  std::optional<std::string> refusal =
      options.check_platform_command
          ? options.check_platform_command(key, req.window_label)
          : std::optional<std::string>("Command " + key + " not allowed by ACL");
  if (refusal) {
    respond(fail(*refusal));
    return;
  }
  if (options.updater && key.rfind("plugin:updater|", 0) == 0) {
    options.updater(req, std::move(respond));
    return;
  }
  try {
    if (key == "plugin:dialog|open") {
      json opts = member(req, "options") ? arg<json>(req, "options") : json::object();
      bool multiple = opts.is_object() && opts.value("multiple", false);
      bool directory = opts.is_object() && opts.value("directory", false);
      services.open_dialog(
          req.window_label, multiple, directory,
          [respond](std::optional<std::vector<std::string>> paths) {
            respond(paths ? json(*paths) : json(nullptr));
          });
      return;
    }
    json value = run_sync(key, req, services, options);
    respond(std::move(value));
  } catch (const std::exception &e) {
    respond(fail(e.what()));
  }
}

} // namespace quillfern::shell
