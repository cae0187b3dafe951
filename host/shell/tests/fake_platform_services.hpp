#pragma once
// A back end that records what the platform commands asked of it, and the
// options and call helper the platform command tests share.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/platform_commands.hpp"

namespace quillfern::shell::fakes {

/// Records what the commands asked of the back end.
class fake_services : public platform_services {
public:
  std::vector<std::string> calls;
  std::vector<window_spec> created;
  std::function<void(std::optional<std::vector<std::string>>)> pending_dialog;

  result<void> create_window(const window_spec &spec) override {
    if (spec.label == "main")
      return fail("a window with label `main` already exists");
    created.push_back(spec);
    return {};
  }
  result<void> set_title(std::string_view label, std::string_view value) override {
    return log("set_title " + std::string(label) + " " + std::string(value));
  }
  result<std::string> title(std::string_view label) override {
    return std::string("title of ") + std::string(label);
  }
  result<void> set_focus(std::string_view label) override {
    return log("set_focus " + std::string(label));
  }
  result<void> set_always_on_top(std::string_view label, bool on) override {
    return log("on_top " + std::string(label) + (on ? " true" : " false"));
  }
  result<void> close(std::string_view label) override {
    if (label == "gone")
      return fail("Window gone not found");
    return log("close " + std::string(label));
  }
  result<void> set_theme(std::string_view label, std::optional<std::string> theme) override {
    return log("theme " + std::string(label) + " " + theme.value_or("system"));
  }
  result<void> start_dragging(std::string_view label) override {
    return log("drag " + std::string(label));
  }
  void emit(std::string_view event, const json &payload) override {
    log("emit " + std::string(event) + " " + payload.dump());
  }
  bool emit_to(std::string_view label, std::string_view event, const json &payload) override {
    log("emit_to " + std::string(label) + " " + std::string(event) + " " + payload.dump());
    return true;
  }
  void open_dialog(std::string_view label, bool multiple, bool directory,
                   std::function<void(std::optional<std::vector<std::string>>)> done) override {
    log("dialog " + std::string(label) + (multiple ? " multiple" : "") +
        (directory ? " directory" : ""));
    pending_dialog = std::move(done);
  }
  result<void> open_url(std::string_view url) override { return log("url " + std::string(url)); }
  result<void> open_path(std::string_view path) override {
    return log("path " + std::string(path));
  }
  result<void> reveal(const std::vector<std::string> &paths) override {
    return log("reveal " + paths.front());
  }
  result<void> write_clipboard(std::string_view text) override {
    return log("clip " + std::string(text));
  }
  result<void> restart() override { return log("restart"); }

private:
  result<void> log(std::string what) {
    calls.push_back(std::move(what));
    return {};
  }
};

inline shell_options test_options() {
  shell_options o;
  o.app_version = "0.2.1";
  o.check_platform_command = [](std::string_view key,
                                std::string_view label) -> std::optional<std::string> {
    bool window_ok = label == "main" || label.rfind("pop-", 0) == 0;
    bool key_ok = key != "plugin:process|exit";
    if (window_ok && key_ok)
      return std::nullopt;
    return "Command " + std::string(key) + " not allowed by ACL";
  };
  o.url_allowed = [](std::string_view url) {
    for (std::string_view p : {"mailto:", "tel:", "http://", "https://"})
      if (url.rfind(p, 0) == 0)
        return true;
    return false;
  };
  o.open_path_refusal = [](std::string_view path) -> std::optional<std::string> {
    if (path.find("quillfern-parts") != std::string_view::npos)
      return std::string("This file cannot be opened from here.");
    return std::nullopt;
  };
  return o;
}

struct outcome {
  bool answered = false;
  reply value = json(nullptr);
};

inline outcome run(fake_services &fake, std::string name, json body,
                   std::string label = "main",
                   const shell_options &options = test_options()) {
  request req;
  req.name = std::move(name);
  req.body = std::move(body);
  req.window_label = std::move(label);
  outcome out;
  run_platform_command(req, fake, options, [&](reply r) {
    out.answered = true;
    out.value = std::move(r);
  });
  return out;
}

} // namespace quillfern::shell::fakes
