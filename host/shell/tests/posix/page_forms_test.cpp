// Linux forms of the page origins, local-file addresses and opened paths.
#include <gtest/gtest.h>

#include "shell/asset_protocol.hpp"
#include "shell/bridge_checks.hpp"
#include "shell/tests/fake_platform_services.hpp"

using namespace quillfern;
using namespace quillfern::shell;
using namespace quillfern::shell::fakes;

namespace {

TEST(page_forms, origins) {
  EXPECT_EQ(app_origin, "app://localhost");
  EXPECT_EQ(platform::asset_base, "asset://localhost/");
  EXPECT_EQ(platform::ipc_base, "ipc://localhost/");
}

TEST(page_forms, asset_paths) {
  struct path_case {
    std::string_view uri, want;
  } cases[] = {
      // [address, path]
      {"asset://localhost/%2Fhome%2Fann%2Fa.txt", "/home/ann/a.txt"},
      {"asset://localhost/%2Fhome%2Fann%2Fa%20b.mp4?v=1700000000000", "/home/ann/a b.mp4"},
      {"asset://localhost/%2Ftmp%2F%C3%A9t%C3%A9.png#frag", "/tmp/\xC3\xA9t\xC3\xA9.png"},
      {"/%2Fvar%2Fx.bin", "/var/x.bin"},
      {"asset://localhost/home/ann/plain.txt", "/home/ann/plain.txt"},
      {"asset://localhost/%2Fa%25b", "/a%b"},
      // a Windows-looking name is a file name under "/" here
      {"asset://localhost/C%3A%5Cx.txt", "/C:\\x.txt"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(asset_path_from_uri(c.uri), c.want) << c.uri;
}

TEST(page_forms, media_paths) {
  EXPECT_EQ(media_path_from_request("/5f1c0ffee/%2Fhome%2Fann%2Fclip.webm", "5f1c0ffee"),
            "/home/ann/clip.webm");
  EXPECT_EQ(media_path_from_request("/5f1c0ffee/%2Fhome%2Fann%2Fa%20b.mp3?v=17", "5f1c0ffee"),
            "/home/ann/a b.mp3");
}

TEST(page_forms, bridge_origin) {
  const std::string key(32, 'a');
  struct origin_case {
    std::string_view origin;
    bridge_verdict want;
  } cases[] = {
      {"app://localhost", bridge_verdict::answer},
      {"http://app.localhost", bridge_verdict::refuse},
      {"app://localhost/", bridge_verdict::refuse},
  };
  for (const auto &c : cases) {
    bridge_caller caller{"POST",
                         {{"origin", std::string(c.origin)}, {"quillfern-invoke-key", key}},
                         true};
    EXPECT_EQ(check_bridge_request(caller, key), c.want) << c.origin;
  }
}

TEST(page_forms, opened_paths) {
  struct open_case {
    std::string_view path, want_call, want; // want: "null" or "!" + failure
  } cases[] = {
      {"/home/a/b.docx", "path /home/a/b.docx", "null"},
      {"/tmp/quillfern-parts/0/run.sh", "", "!This file cannot be opened from here."},
      {"C:\\Users\\a.docx", "", "!Not allowed to open path C:\\Users\\a.docx"},
      {"", "", "!Not allowed to open path "},
  };
  for (const auto &c : cases) {
    fake_services fake;
    auto out = run(fake, "plugin:opener|open_path", {{"path", c.path}});
    ASSERT_TRUE(out.answered);
    if (c.want.front() == '!') {
      ASSERT_FALSE(out.value.ok()) << c.path;
      EXPECT_EQ(out.value.error(), c.want.substr(1));
    } else {
      EXPECT_TRUE(out.value.ok()) << c.path;
    }
    EXPECT_EQ(fake.calls, c.want_call.empty() ? std::vector<std::string>{}
                                              : std::vector<std::string>{std::string(c.want_call)})
        << c.path;
  }
}

TEST(page_forms, pop_out_pages) {
  struct page_case {
    std::string_view url, want; // want: the page, or "" when refused
  } cases[] = {
      {"app://localhost/index.html", "index.html"},
      {"app://localhost/", "index.html"},
      {"http://app.localhost/index.html", ""},
      {"app://localhostx/index.html", ""},
  };
  for (const auto &c : cases) {
    fake_services fake;
    auto out = run(fake, "plugin:webview|create_webview_window",
                   {{"options", {{"label", "pop-1"}, {"url", c.url}}}});
    if (c.want.empty()) {
      EXPECT_FALSE(out.value.ok()) << c.url;
      EXPECT_TRUE(fake.created.empty()) << c.url;
    } else {
      ASSERT_TRUE(out.value.ok()) << c.url << ": " << out.value.error();
      ASSERT_EQ(fake.created.size(), 1u);
      EXPECT_EQ(fake.created[0].page, c.want);
    }
  }
}

} // namespace
