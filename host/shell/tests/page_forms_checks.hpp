#pragma once
// The checks behind each system's page forms test; the systems differ only
// in their cases.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "shell/asset_protocol.hpp"
#include "shell/bridge_checks.hpp"
#include "shell/tests/fake_platform_services.hpp"

namespace quillfern::shell::page_forms {

struct origins {
  std::string_view app, asset, ipc;
};

inline void check_origins(const origins &want) {
  EXPECT_EQ(app_origin, want.app);
  EXPECT_EQ(platform::asset_base, want.asset);
  EXPECT_EQ(platform::ipc_base, want.ipc);
}

// [address, path]
struct path_case {
  std::string_view uri, want;
};

inline void check_asset_paths(const std::vector<path_case> &cases) {
  for (const auto &c : cases)
    EXPECT_EQ(asset_path_from_uri(c.uri), c.want) << c.uri;
}

/// Media server request paths under the secret "5f1c0ffee".
inline void check_media_paths(const std::vector<path_case> &cases) {
  for (const auto &c : cases)
    EXPECT_EQ(media_path_from_request(c.uri, "5f1c0ffee"), c.want) << c.uri;
}

struct origin_case {
  std::string_view origin;
  bridge_verdict want;
};

inline void check_bridge_origins(const std::vector<origin_case> &cases) {
  const std::string key(32, 'a');
  for (const auto &c : cases) {
    bridge_caller caller{"POST",
                         {{"origin", std::string(c.origin)}, {"quillfern-invoke-key", key}},
                         true};
    EXPECT_EQ(check_bridge_request(caller, key), c.want) << c.origin;
  }
}

struct open_case {
  std::string_view path, want_call, want; // want: "null" or "!" + failure
};

inline void check_opened_paths(const std::vector<open_case> &cases) {
  for (const auto &c : cases) {
    fakes::fake_services fake;
    auto out = fakes::run(fake, "plugin:opener|open_path", {{"path", c.path}});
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

struct page_case {
  std::string_view url, want; // want: the page, or "" when refused
};

inline void check_pop_out_pages(const std::vector<page_case> &cases) {
  for (const auto &c : cases) {
    fakes::fake_services fake;
    auto out = fakes::run(fake, "plugin:webview|create_webview_window",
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

} // namespace quillfern::shell::page_forms
