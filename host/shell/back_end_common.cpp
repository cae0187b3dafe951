#include "back_end_common.hpp"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "fatal.hpp"

namespace quillfern::shell {

void run_setup_hook(const shell_options &options, app_shell &shell) {
  if (!options.on_setup)
    return;
  result<void> done;
  try {
    done = options.on_setup(shell);
  } catch (const std::exception &e) {
    done = fail(e.what());
  }
  if (!done) {
    std::string message = "Failed to setup app: error encountered during "
                          "setup hook: " + done.error();
    std::fprintf(stderr, "%s\n", message.c_str());
    report_fatal("main", message);
    shell.request_exit(101);
  }
}

result<void> check_new_window(const window_spec &spec, const app_shell &shell) {
  if (spec.label.empty())
    return fail("a window needs a label");
  if (shell.has_window(spec.label))
    return fail("a window with label `" + spec.label + "` already exists");
  return {};
}

std::string window_page(const window_spec &spec) {
  std::string page = spec.page.empty() ? "index.html" : spec.page;
  page.erase(0, page.find_first_not_of('/'));
  return page;
}

bool allowed_navigation(std::string_view uri, std::string_view app_base) {
  auto starts_with = [&](std::string_view prefix, std::string_view rest) {
    return uri.substr(0, prefix.size()) == prefix &&
           uri.substr(prefix.size(), rest.size()) == rest;
  };
  return starts_with(app_base, "") || starts_with("blob:", app_base) ||
         uri == "about:blank" || uri == "about:srcdoc";
}

void route_command(request command, platform_services &services,
                   const shell_options &options, const responder &respond) {
  std::string name = command.name;
  if (name.empty()) {
    respond(fail("Command  not found"));
    return;
  }
  try {
    if (is_platform_command(name)) {
      run_platform_command(command, services, options, respond);
    } else if (!options.on_command ||
               !options.on_command(std::move(command), respond)) {
      respond(fail("Command " + name + " not found"));
    }
  } catch (const std::exception &e) {
    respond(fail(e.what()));
  }
}

std::optional<served_file> find_app_file(const shell_options &options,
                                         std::string_view path,
                                         std::string_view media_origin) {
  if (!options.assets)
    return std::nullopt;
  std::optional<served_file> file = options.assets(path, media_origin);
  if (!file)
    return std::nullopt;
  if (file->content_type.empty()) {
    std::string_view head(reinterpret_cast<const char *>(file->body.data()),
                          std::min<std::size_t>(file->body.size(), 64));
    file->content_type = content_type_for_file(path, head);
  }
  file->headers.emplace_back("Content-Type", file->content_type);
  return file;
}

void allow_app_origin(asset_reply &plan, std::string_view request_origin,
                      std::string_view app_origin) {
  if (request_origin != app_origin)
    return;
  plan.headers.emplace_back("Access-Control-Allow-Origin", std::string(app_origin));
  plan.headers.emplace_back("Access-Control-Expose-Headers",
                            "Content-Range, Content-Length, Accept-Ranges");
}

} // namespace quillfern::shell
