// The HTTPS client on Windows: the user's proxy settings (the Internet
// Settings connection record) are used; the loopback never goes through them.

#include "net/http_client.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <vector>

#include "net/tests/loopback_server.hpp"

using namespace quillfern;
using namespace std::chrono_literals;
using quillfern::testing::canned_response;
using quillfern::testing::loopback_server;
using quillfern::testing::recorded_request;

namespace {

constexpr const wchar_t *connections =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";

void put_u32(std::vector<std::uint8_t> &out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void put_text(std::vector<std::uint8_t> &out, const std::string &text) {
  put_u32(out, static_cast<std::uint32_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

// The user's proxy as the Internet Options dialog stores it, removed again at
// the end of the scope.
class user_proxy {
public:
  explicit user_proxy(const std::string &server) {
    std::vector<std::uint8_t> record;
    put_u32(record, 0x46);   // version
    put_u32(record, 1);      // change counter
    put_u32(record, 1 | 2);  // direct, and the named proxy
    put_text(record, server);
    put_text(record, "");    // bypass list
    put_text(record, "");    // configuration script
    for (int i = 0; i < 8; ++i)
      put_u32(record, 0);
    ::RegCreateKeyExW(HKEY_CURRENT_USER, connections, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                      &m_key, nullptr);
    ::RegSetValueExW(m_key, L"DefaultConnectionSettings", 0, REG_BINARY, record.data(),
                     static_cast<DWORD>(record.size()));
  }
  ~user_proxy() {
    ::RegDeleteValueW(m_key, L"DefaultConnectionSettings");
    ::RegCloseKey(m_key);
  }

private:
  HKEY m_key = nullptr;
};

} // namespace

TEST(http_client_win32, https_goes_through_the_users_proxy_and_the_loopback_does_not) {
  loopback_server proxy([](const recorded_request &) {
    canned_response r;
    r.status = 403;
    r.reason = "Forbidden";
    return r;
  });
  loopback_server direct;
  user_proxy settings("127.0.0.1:" + std::to_string(proxy.port()));

  auto answer = net::get("https://analytics.quillfern.invalid/capture/", 5s);
  EXPECT_FALSE(answer.ok());
  auto seen = proxy.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "CONNECT");
  EXPECT_EQ(seen[0].target, "analytics.quillfern.invalid:443");

  auto local = net::get(direct.base() + "/p");
  ASSERT_TRUE(local.ok()) << local.error();
  EXPECT_EQ(direct.requests().size(), 1u);
  EXPECT_EQ(proxy.requests().size(), 1u);
}
