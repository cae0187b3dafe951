#include <gtest/gtest.h>

#include "shell/platform_commands.hpp"
#include "shell/tests/fake_platform_services.hpp"

using namespace quillfern;
using namespace quillfern::shell;
using namespace quillfern::shell::fakes;

namespace {

struct command_case {
  std::string_view name;
  std::string_view body; // JSON
  std::string_view label;
  std::string_view want_call; // "" when nothing should reach the back end
  std::string_view want;      // JSON answer, or "!" + failure text
};

const command_case k_cases[] = {
    // valid
    {"plugin:app|version", "{}", "main", "", R"("0.2.1")"},
    {"plugin:app|name", "{}", "pop-1", "", R"("Quillfern")"},
    {"plugin:updater|check", "{}", "main", "", "null"},
    {"plugin:window|set_title", R"({"value":"a.txt"})", "pop-17", "set_title pop-17 a.txt", "null"},
    {"plugin:window|set_title", R"({"label":"main","value":"b"})", "pop-17", "set_title main b", "null"},
    {"plugin:window|title", "{}", "main", "", R"("title of main")"},
    {"plugin:window|set_focus", R"({"label":"main"})", "pop-1", "set_focus main", "null"},
    {"plugin:window|set_always_on_top", R"({"value":true})", "pop-1", "on_top pop-1 true", "null"},
    {"plugin:window|close", "{}", "pop-1", "close pop-1", "null"},
    {"plugin:window|set_theme", R"({"value":"dark"})", "main", "theme main dark", "null"},
    {"plugin:window|set_theme", R"({"value":null})", "main", "theme main system", "null"},
    {"plugin:window|start_dragging", "{}", "main", "drag main", "null"},
    {"plugin:event|emit", R"({"event":"x","payload":[1]})", "main", "emit x [1]", "null"},
    {"plugin:event|emit_to", R"({"target":"main","event":"open-paths","payload":["/a"]})", "pop-1",
     R"(emit_to main open-paths ["/a"])", "null"},
    {"plugin:event|emit_to", R"({"target":{"kind":"WebviewWindow","label":"main"},"event":"e"})",
     "pop-1", "emit_to main e null", "null"},
    {"plugin:opener|open_url", R"({"url":"https://example.com/help"})", "main",
     "url https://example.com/help", "null"},
    {"plugin:opener|open_url", R"({"url":"mailto:a@b.c"})", "main", "url mailto:a@b.c", "null"},
    {"plugin:opener|reveal_item_in_dir", R"({"paths":["/home/a/b.docx"]})", "main",
     "reveal /home/a/b.docx", "null"},
    {"plugin:clipboard-manager|write_text", R"({"text":"/home/a"})", "main", "clip /home/a", "null"},
    {"plugin:process|restart", "{}", "main", "restart", "null"},
    // refused by the permissions
    {"plugin:window|set_title", R"({"value":"x"})", "other", "",
     "!Command plugin:window|set_title not allowed by ACL"},
    {"plugin:process|exit", "{}", "main", "", "!Command plugin:process|exit not allowed by ACL"},
    // allowed but not built
    {"plugin:menu|new", "{}", "main", "", "!Command plugin:menu|new not found"},
    // scopes
    {"plugin:opener|open_url", R"({"url":"file:///etc/passwd"})", "main", "",
     "!Not allowed to open url file:///etc/passwd"},
    {"plugin:opener|open_url", R"({"url":"ftp://x"})", "main", "", "!Not allowed to open url ftp://x"},
    {"plugin:opener|open_path", R"({"path":"relative.txt"})", "main", "",
     "!Not allowed to open path relative.txt"},
    // malformed arguments
    {"plugin:window|set_title", "{}", "main", "",
     "!invalid args `value` for command `plugin:window|set_title`: command "
     "plugin:window|set_title missing required key value"},
    {"plugin:window|set_always_on_top", R"({"value":"yes"})", "main", "",
     "!invalid args `value` for command `plugin:window|set_always_on_top`: invalid "
     "type: string \"yes\", expected a boolean"},
    {"plugin:window|set_theme", R"({"value":"blue"})", "main", "",
     "!invalid args `value` for command `plugin:window|set_theme`: unknown variant "
     "\"blue\", expected `light` or `dark`"},
    {"plugin:window|close", "{}", "main", "close main", "null"},
    {"plugin:window|close", R"({"label":"gone"})", "main", "", "!Window gone not found"},
};

TEST(platform_commands, table) {
  for (const auto &c : k_cases) {
    fake_services fake;
    auto out = run(fake, std::string(c.name), json::parse(c.body), std::string(c.label));
    SCOPED_TRACE(std::string(c.name) + " " + std::string(c.body));
    ASSERT_TRUE(out.answered);
    if (c.want.front() == '!') {
      ASSERT_FALSE(out.value.ok());
      EXPECT_EQ(out.value.error(), c.want.substr(1));
    } else {
      ASSERT_TRUE(out.value.ok()) << out.value.error();
      EXPECT_EQ(out.value.value(), json::parse(c.want));
    }
    if (c.want_call.empty()) {
      EXPECT_TRUE(fake.calls.empty());
    } else {
      EXPECT_EQ(fake.calls, std::vector<std::string>{std::string(c.want_call)});
    }
  }
}

TEST(platform_commands, pop_out_window_options) {
  fake_services fake;
  auto out = run(fake, "plugin:webview|create_webview_window",
                 json::parse(R"({"options":{"label":"pop-1700000000000","url":"index.html",
                   "title":"a.pdf","width":640,"height":520,"minWidth":360,"minHeight":260,
                   "focus":true,"alwaysOnTop":false}})"));
  ASSERT_TRUE(out.value.ok()) << out.value.error();
  ASSERT_EQ(fake.created.size(), 1u);
  const window_spec &w = fake.created[0];
  EXPECT_EQ(w.label, "pop-1700000000000");
  EXPECT_EQ(w.page, "index.html");
  EXPECT_EQ(w.title, "a.pdf");
  EXPECT_EQ(w.width, 640);
  EXPECT_EQ(w.height, 520);
  EXPECT_EQ(w.min_width, 360);
  EXPECT_EQ(w.min_height, 260);
  EXPECT_TRUE(w.create);

  auto taken = run(fake, "plugin:webview|create_webview_window",
                   json::parse(R"({"options":{"label":"main"}})"));
  ASSERT_FALSE(taken.value.ok());
  EXPECT_EQ(taken.value.error(), "a window with label `main` already exists");

  auto remote = run(fake, "plugin:webview|create_webview_window",
                    json::parse(R"({"options":{"label":"pop-2","url":"https://example.com"}})"));
  ASSERT_FALSE(remote.value.ok());
  EXPECT_EQ(fake.created.size(), 1u);
}

TEST(platform_commands, dialog_answers_later) {
  fake_services fake;
  auto out = run(fake, "plugin:dialog|open",
                 json::parse(R"({"options":{"multiple":true,"directory":false}})"));
  EXPECT_FALSE(out.answered);
  EXPECT_EQ(fake.calls, std::vector<std::string>{"dialog main multiple"});
  reply got = json("unset");
  fake_services fake2;
  request req;
  req.name = "plugin:dialog|open";
  req.window_label = "main";
  req.body = json::parse(R"({"options":{"multiple":true}})");
  run_platform_command(req, fake2, test_options(), [&](reply r) { got = std::move(r); });
  fake2.pending_dialog(std::nullopt);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(got.value(), json(nullptr));
  run_platform_command(req, fake2, test_options(), [&](reply r) { got = std::move(r); });
  fake2.pending_dialog(std::vector<std::string>{"/x y/a.txt"});
  EXPECT_EQ(got.value(), json::parse(R"(["/x y/a.txt"])"));
}

TEST(platform_commands, no_permission_check_refuses_everything) {
  fake_services fake;
  shell_options bare;
  auto out = run(fake, "plugin:app|name", json::object(), "main", bare);
  ASSERT_FALSE(out.value.ok());
  EXPECT_EQ(out.value.error(), "Command plugin:app|name not allowed by ACL");
}

} // namespace
