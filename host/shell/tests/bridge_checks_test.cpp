#include <gtest/gtest.h>

#include "shell/bridge_checks.hpp"

using namespace quillfern::shell;

namespace {

constexpr std::string_view k_key = "0123456789abcdef0123456789abcdef";

struct caller_case {
  std::string_view what;
  std::string_view method;
  std::map<std::string, std::string> headers;
  bool ours;
  bridge_verdict want;
};

// The origin is this system's; tests/posix and tests/win32 pin each form.
TEST(bridge_checks, who_may_call) {
  const std::string key(k_key);
  const std::string app(app_origin);
  const caller_case cases[] = {
      // answered
      {"app page with key", "POST",
       {{"origin", app}, {"quillfern-invoke-key", key}}, true,
       bridge_verdict::answer},
      {"preflight from app page", "OPTIONS", {{"origin", app}}, true,
       bridge_verdict::preflight},
      // refused
      {"sandboxed frame", "POST",
       {{"origin", "null"}, {"quillfern-invoke-key", key}}, true,
       bridge_verdict::refuse},
      {"no key", "POST", {{"origin", app}}, true,
       bridge_verdict::refuse},
      {"wrong key", "POST",
       {{"origin", app}, {"quillfern-invoke-key", "x" + key}}, true,
       bridge_verdict::refuse},
      {"no origin", "POST", {{"quillfern-invoke-key", key}}, true,
       bridge_verdict::refuse},
      {"other origin", "POST",
       {{"origin", "https://example.com"}, {"quillfern-invoke-key", key}}, true,
       bridge_verdict::refuse},
      {"origin with a path", "POST",
       {{"origin", app + ".evil"}, {"quillfern-invoke-key", key}}, true,
       bridge_verdict::refuse},
      {"not our view", "POST",
       {{"origin", app}, {"quillfern-invoke-key", key}}, false,
       bridge_verdict::refuse},
      {"GET", "GET",
       {{"origin", app}, {"quillfern-invoke-key", key}}, true,
       bridge_verdict::refuse},
      {"preflight from elsewhere", "OPTIONS", {{"origin", "null"}}, true,
       bridge_verdict::refuse},
  };
  for (const auto &c : cases) {
    bridge_caller caller{c.method, c.headers, c.ours};
    EXPECT_EQ(check_bridge_request(caller, k_key), c.want) << c.what;
  }
  bridge_caller keyless{"POST", {{"origin", app}, {"quillfern-invoke-key", ""}}, true};
  EXPECT_EQ(check_bridge_request(keyless, ""), bridge_verdict::refuse);
}

TEST(bridge_checks, keys_are_fresh) {
  std::string a = make_invoke_key(), b = make_invoke_key();
  EXPECT_EQ(a.size(), 64u);
  EXPECT_NE(a, b);
}

TEST(bridge_checks, command_names) {
  struct name_case {
    std::string_view uri, want;
  } cases[] = {
      {"ipc://localhost/dev_start", "dev_start"},
      {"ipc://localhost/plugin%3Awindow%7Cset_title", "plugin:window|set_title"},
      {"ipc://localhost/save_part?x=1", "save_part"},
      {"ipc://localhost/", ""},
      {"ipc://localhost", ""},
      {"http://ipc.localhost/plugin%3Aapp%7Cversion", "plugin:app|version"},
      {"http://ipc.localhost/read_part#x", "read_part"},
      {"http://ipc.localhost", ""},
      {"nonsense", ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(command_name_from_uri(c.uri), c.want) << c.uri;
}

TEST(bridge_checks, bodies) {
  auto to_bytes = [](std::string_view s) { return bytes(s.begin(), s.end()); };
  auto r = read_bridge_request("stat_document",
                               {{"content-type", "application/json"}},
                               to_bytes(R"({"path":"/a"})"));
  ASSERT_TRUE(r.ok());
  EXPECT_FALSE(r.value().has_bytes());
  EXPECT_EQ(std::get<json>(r.value().body)["path"], "/a");

  auto empty = read_bridge_request("dev_start", {{"content-type", "application/json"}}, {});
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(std::get<json>(empty.value().body), json::object());

  auto raw = read_bridge_request(
      "save_part", {{"content-type", "application/octet-stream"}, {"x-name", "a%20b.png"}},
      bytes{0, 1, 2});
  ASSERT_TRUE(raw.ok());
  ASSERT_TRUE(raw.value().has_bytes());
  EXPECT_EQ(*raw.value().raw(), (bytes{0, 1, 2}));
  EXPECT_EQ(*raw.value().header("x-name"), "a%20b.png");

  auto broken = read_bridge_request("x", {{"content-type", "application/json"}},
                                    to_bytes("{nope"));
  EXPECT_FALSE(broken.ok());
}

TEST(bridge_checks, deeply_nested_bodies_are_refused) {
  auto nested = [](int levels) {
    std::string arg = std::string(levels, '[') + std::string(levels, ']');
    return R"({"event":)" + arg + "}";
  };
  auto read = [](const std::string &body) {
    return read_bridge_request("track", {{"content-type", "application/json"}},
                               bytes(body.begin(), body.end()));
  };
  EXPECT_TRUE(read(nested(64)).ok());
  for (int levels : {65, 200000}) {
    auto refused = read(nested(levels));
    ASSERT_FALSE(refused.ok()) << levels;
    EXPECT_EQ(refused.error(), "The request body is nested too deeply.");
  }
  auto cut = read(nested(200000).substr(0, 300000));
  ASSERT_FALSE(cut.ok());
  EXPECT_EQ(cut.error(), "The request body is nested too deeply.");
}

TEST(bridge_checks, answers) {
  auto ok = encode_reply(json{{"files", json::array()}, {"look", nullptr}});
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.body, R"({"files":[],"look":null})");
  auto failed = encode_reply(quillfern::fail("Command nope not found"));
  EXPECT_EQ(failed.status, 400);
  EXPECT_EQ(failed.body, "Command nope not found");
  // Invalid UTF-8 in an answer is replaced, not thrown.
  auto odd = encode_reply(json{{"text", std::string("a\xff")}});
  EXPECT_EQ(odd.status, 200);
  EXPECT_EQ(odd.body, "{\"text\":\"a\xEF\xBF\xBD\"}");
  // A text answer is sent as text, for the page to decode without parsing.
  auto text = encode_reply(json("line one\n\"two\"\n"));
  EXPECT_EQ(text.status, 200);
  EXPECT_EQ(text.content_type, "text/plain; charset=utf-8");
  EXPECT_EQ(text.body, "line one\n\"two\"\n");
  EXPECT_EQ(refusal().status, 403);
  EXPECT_EQ(preflight_answer().status, 204);
}

} // namespace

TEST(bridge_checks, page_init_keeps_its_own_members) {
  struct init_case {
    std::string_view what;
    std::string_view media_base;
    json page_values;
    json want;
  };
  // This system's bases; tests/posix and tests/win32 pin each form.
  const json asset(quillfern::platform::asset_base);
  const json ipc(quillfern::platform::ipc_base);
  const init_case cases[] = {
      {"values join the key and label", "http://127.0.0.1:4000/s/",
       {{"siteBase", "https://x.example"}},
       {{"key", "k"},
        {"label", "main"},
        {"mediaBase", "http://127.0.0.1:4000/s/"},
        {"assetBase", asset},
        {"ipcBase", ipc},
        {"siteBase", "https://x.example"}}},
      {"no media server", "", {{"siteBase", "https://x.example"}},
       {{"key", "k"},
        {"label", "main"},
        {"assetBase", asset},
        {"ipcBase", ipc},
        {"siteBase", "https://x.example"}}},
      // a value never takes the place of the bridge's own
      {"key, label and bases are kept", "http://127.0.0.1:4000/s/",
       {{"key", "leak"},
        {"label", "pop-1"},
        {"mediaBase", "http://evil/"},
        {"assetBase", "http://evil/"},
        {"ipcBase", "http://evil/"}},
       {{"key", "k"},
        {"label", "main"},
        {"mediaBase", "http://127.0.0.1:4000/s/"},
        {"assetBase", asset},
        {"ipcBase", ipc}}},
      {"not an object", "", json::array({1, 2}),
       {{"key", "k"}, {"label", "main"}, {"assetBase", asset}, {"ipcBase", ipc}}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(page_init("k", "main", c.media_base, c.page_values), c.want)
        << c.what;
}
