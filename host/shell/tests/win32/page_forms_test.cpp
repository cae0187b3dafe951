// Windows forms of the page origins, local-file addresses and opened paths.
#include <gtest/gtest.h>

#include "shell/asset_protocol.hpp"
#include "shell/bridge_checks.hpp"
#include "shell/tests/fake_platform_services.hpp"

using namespace quillfern;
using namespace quillfern::shell;
using namespace quillfern::shell::fakes;

namespace {

TEST(page_forms, origins) {
  EXPECT_EQ(app_origin, "http://app.localhost");
  EXPECT_EQ(platform::asset_base, "http://asset.localhost/");
  EXPECT_EQ(platform::ipc_base, "http://ipc.localhost/");
}

TEST(page_forms, asset_paths) {
  struct path_case {
    std::string_view uri, want;
  } cases[] = {
      // [address, path]
      {"http://asset.localhost/C%3A%5CUsers%5Cann%5Ca.txt", "C:\\Users\\ann\\a.txt"},
      {"http://asset.localhost/C%3A%5CUsers%5Cann%5Ca%20b.mp4?v=1700000000000",
       "C:\\Users\\ann\\a b.mp4"},
      {"http://asset.localhost/d%3A%5C%C3%A9t%C3%A9.png#frag", "d:\\\xC3\xA9t\xC3\xA9.png"},
      {"http://asset.localhost/C%3A%2FUsers%2Fa.txt", "C:/Users/a.txt"},
      {"http://asset.localhost/C:/Users/plain.txt", "C:/Users/plain.txt"},
      {"http://asset.localhost/%5C%5Cserver%5Cshare%5Ca.pdf", "\\\\server\\share\\a.pdf"},
      {"/C%3A%5Cvar%5Cx.bin", "C:\\var\\x.bin"},
      {"http://asset.localhost/C%3A%5Ca%25b", "C:\\a%b"},
      // no drive or share: names no file (never one under the current folder)
      {"http://asset.localhost/%2Fhome%2Fann%2Fa.txt", ""},
      {"http://asset.localhost/a.txt", ""},
      {"http://asset.localhost/C%3Aa.txt", ""},
      {"http://asset.localhost/%5Ca.txt", ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(asset_path_from_uri(c.uri), c.want) << c.uri;
}

TEST(page_forms, media_paths) {
  EXPECT_EQ(media_path_from_request("/5f1c0ffee/C%3A%5Cm%5Cclip.webm", "5f1c0ffee"),
            "C:\\m\\clip.webm");
  EXPECT_EQ(media_path_from_request("/5f1c0ffee/%2Fm%2Fclip.webm", "5f1c0ffee"), "");
}

TEST(page_forms, bridge_origin) {
  const std::string key(32, 'a');
  struct origin_case {
    std::string_view origin;
    bridge_verdict want;
  } cases[] = {
      {"http://app.localhost", bridge_verdict::answer},
      {"app://localhost", bridge_verdict::refuse},
      {"https://app.localhost", bridge_verdict::refuse},
      {"http://app.localhost:8080", bridge_verdict::refuse},
      {"http://app.localhost.evil", bridge_verdict::refuse},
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
      {"C:\\Users\\a\\b.docx", "path C:\\Users\\a\\b.docx", "null"},
      {"d:/work/b.pdf", "path d:/work/b.pdf", "null"},
      {"\\\\server\\share\\b.docx", "path \\\\server\\share\\b.docx", "null"},
      {"C:\\Users\\a\\AppData\\Local\\Temp\\quillfern-parts\\0\\run.bat", "",
       "!This file cannot be opened from here."},
      {"/home/a/b.docx", "", "!Not allowed to open path /home/a/b.docx"},
      {"C:b.docx", "", "!Not allowed to open path C:b.docx"},
      {"\\b.docx", "", "!Not allowed to open path \\b.docx"},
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
      {"http://app.localhost/index.html", "index.html"},
      {"http://app.localhost/", "index.html"},
      {"app://localhost/index.html", ""},
      {"http://app.localhostx/index.html", ""},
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
