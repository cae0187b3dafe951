// What both back ends share: a window's page, navigation, command routing,
// the app's files and local-file replies to the app's pages.
#include <gtest/gtest.h>

#include <stdexcept>

#include "shell/back_end_common.hpp"
#include "shell/tests/fake_platform_services.hpp"

using namespace quillfern::shell;
using namespace quillfern::shell::fakes;

namespace {

TEST(back_end_common, window_page) {
  struct page_case {
    std::string_view page, want;
  } cases[] = {
      // [spec page, loaded page]
      {"", "index.html"},
      {"index.html", "index.html"},
      {"/viewer.html", "viewer.html"},
      {"//a/b.html", "a/b.html"},
      {"/", ""},
  };
  for (const auto &c : cases) {
    window_spec spec;
    spec.page = c.page;
    EXPECT_EQ(window_page(spec), c.want) << c.page;
  }
}

TEST(back_end_common, allowed_navigation) {
  struct nav_case {
    std::string_view uri;
    bool want;
  } cases[] = {
      {"http://app.localhost/index.html", true},
      {"http://app.localhost/", true},
      {"blob:http://app.localhost/5a7e", true},
      {"about:blank", true},
      {"about:srcdoc", true},
      // not: other origins, look-alikes, the origin without its slash
      {"http://app.localhost", false},
      {"http://app.localhost.evil/", false},
      {"blob:https://example.com/1", false},
      {"https://example.com/", false},
      {"about:blankx", false},
      {"", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(allowed_navigation(c.uri, "http://app.localhost/"), c.want) << c.uri;
}

struct routed {
  fake_services fake;
  std::vector<reply> answers;
  std::vector<std::string> program_calls;

  void route(std::string name, shell_options options = test_options()) {
    options.on_command = [this](request req, responder respond) {
      if (req.name == "throws")
        throw std::runtime_error("it broke");
      if (req.name != "known")
        return false;
      program_calls.push_back(req.name + " from " + req.window_label);
      respond(json("done"));
      return true;
    };
    request req;
    req.name = std::move(name);
    req.window_label = "main";
    route_command(std::move(req), fake, options,
                  [this](reply r) { answers.push_back(std::move(r)); });
  }
};

TEST(back_end_common, route_command) {
  struct route_case {
    std::string_view name, want; // want: the answer's JSON, or "!" + failure
  } cases[] = {
      {"known", "\"done\""},
      {"plugin:window|set_title",
       "!invalid args `value` for command `plugin:window|set_title`: "
       "command plugin:window|set_title missing required key value"},
      {"plugin:process|exit", "!Command plugin:process|exit not allowed by ACL"},
      {"unknown", "!Command unknown not found"},
      {"", "!Command  not found"},
      {"throws", "!it broke"},
  };
  for (const auto &c : cases) {
    routed r;
    r.route(std::string(c.name));
    ASSERT_EQ(r.answers.size(), 1u) << c.name;
    const reply &got = r.answers[0];
    if (c.want.front() == '!') {
      ASSERT_FALSE(got.ok()) << c.name;
      EXPECT_EQ(got.error(), c.want.substr(1)) << c.name;
    } else {
      ASSERT_TRUE(got.ok()) << c.name << ": " << got.error();
      EXPECT_EQ(got.value().dump(), c.want);
    }
  }
}

TEST(back_end_common, find_app_file_names_its_type) {
  shell_options options;
  std::string seen_origin;
  options.assets = [&](std::string_view path, std::string_view media_origin)
      -> std::optional<served_file> {
    seen_origin = media_origin;
    if (path == "/typed.bin")
      return served_file{{'x'}, "text/x-mine", {{"Cache-Control", "no-store"}}};
    if (path == "/index.html")
      return served_file{{'<', 'p', '>'}, "", {}};
    return std::nullopt;
  };
  auto typed = find_app_file(options, "/typed.bin", "http://127.0.0.1:9");
  ASSERT_TRUE(typed);
  EXPECT_EQ(seen_origin, "http://127.0.0.1:9");
  EXPECT_EQ(typed->content_type, "text/x-mine");
  using headers = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(typed->headers,
            (headers{{"Cache-Control", "no-store"}, {"Content-Type", "text/x-mine"}}));

  auto page = find_app_file(options, "/index.html", "");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->content_type, content_type_for_file("/index.html", "<p>"));
  EXPECT_EQ(page->headers, (headers{{"Content-Type", page->content_type}}));

  EXPECT_FALSE(find_app_file(options, "/missing.js", ""));
  EXPECT_FALSE(find_app_file(shell_options{}, "/index.html", ""));
}

TEST(back_end_common, allow_app_origin) {
  struct origin_case {
    std::string_view origin;
    bool allowed;
  } cases[] = {
      {"http://app.localhost", true},
      {"", false},
      {"http://app.localhost/", false},
      {"https://example.com", false},
  };
  for (const auto &c : cases) {
    asset_reply plan;
    plan.headers = {{"Accept-Ranges", "bytes"}};
    allow_app_origin(plan, c.origin, "http://app.localhost");
    if (c.allowed) {
      ASSERT_NE(find_header(plan, "access-control-allow-origin"), nullptr);
      EXPECT_EQ(*find_header(plan, "access-control-allow-origin"), "http://app.localhost");
      ASSERT_NE(find_header(plan, "access-control-expose-headers"), nullptr);
      EXPECT_EQ(*find_header(plan, "access-control-expose-headers"),
                "Content-Range, Content-Length, Accept-Ranges");
    } else {
      EXPECT_EQ(plan.headers.size(), 1u) << c.origin;
    }
  }
}

} // namespace
