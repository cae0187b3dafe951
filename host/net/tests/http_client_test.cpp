#include "net/http_client.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "loopback_server.hpp"

using namespace quillfern;
using namespace std::chrono_literals;
using quillfern::testing::canned_response;
using quillfern::testing::loopback_server;
using quillfern::testing::recorded_request;

TEST(http_client, posts_json_with_keys_in_ascending_order) {
  loopback_server server;
  nlohmann::ordered_json body = {{"zeta", 1}, {"api_key", "k"}, {"nested", {{"b", 1}, {"a", 2}}}};
  auto answer = net::post_json(server.base() + "/capture/", body);
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(answer.value().status, 200);
  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].target, "/capture/");
  EXPECT_EQ(seen[0].headers["content-type"], "application/json");
  EXPECT_EQ(seen[0].body, R"({"api_key":"k","nested":{"a":2,"b":1},"zeta":1})");
}

TEST(http_client, an_empty_post_sends_an_empty_body) {
  loopback_server server;
  net::http_request req;
  req.method = "POST";
  req.url = server.base() + "/empty";
  auto answer = net::send(req);
  ASSERT_TRUE(answer.ok()) << answer.error();
  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].headers["content-length"], "0");
  EXPECT_EQ(seen[0].body, "");
}

TEST(http_client, gets_status_headers_and_body) {
  loopback_server server([](const recorded_request &) {
    canned_response r;
    r.status = 503;
    r.reason = "Service Unavailable";
    r.headers = {{"X-Thing", "yes"}};
    r.body = "busy";
    return r;
  });
  auto answer = net::get(server.base() + "/x");
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(answer.value().status, 503);
  EXPECT_FALSE(answer.value().success());
  EXPECT_EQ(answer.value().body, "busy");
  ASSERT_NE(answer.value().header("x-thing"), nullptr);
  EXPECT_EQ(*answer.value().header("x-thing"), "yes");
}

TEST(http_client, times_out) {
  loopback_server server([](const recorded_request &) {
    canned_response r;
    r.delay = 1500ms;
    return r;
  });
  auto answer = net::get(server.base() + "/slow", 200ms);
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "The request timed out.");
}

TEST(http_client, refuses_a_body_over_the_limit) {
  loopback_server server([](const recorded_request &) {
    canned_response r;
    r.body = std::string(5000, 'x');
    return r;
  });
  net::http_request req;
  req.url = server.base() + "/big";
  req.max_body = 4096;
  auto answer = net::send(req);
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "The answer is too large.");
}

TEST(http_client, follows_redirects_on_the_loopback_and_checks_each_address) {
  loopback_server server([](const recorded_request &req) {
    canned_response r;
    if (req.target == "/a") {
      r.status = 302;
      r.reason = "Found";
      r.headers = {{"Location", "/b"}};
    } else if (req.target == "/out") {
      r.status = 302;
      r.reason = "Found";
      r.headers = {{"Location", "http://example.com/"}};
    } else {
      r.body = "here";
    }
    return r;
  });
  auto answer = net::get(server.base() + "/a");
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(answer.value().body, "here");
  EXPECT_EQ(answer.value().url, server.base() + "/b");

  auto out = net::get(server.base() + "/out");
  ASSERT_FALSE(out.ok());
  EXPECT_NE(out.error().find("not allowed"), std::string::npos);
}

TEST(http_client, progress_reports_bytes_and_total) {
  loopback_server server([](const recorded_request &) {
    canned_response r;
    r.body = std::string(100000, 'y');
    return r;
  });
  net::http_request req;
  req.url = server.base() + "/file";
  std::uint64_t last = 0;
  std::optional<std::uint64_t> total;
  req.on_progress = [&](std::uint64_t got, std::optional<std::uint64_t> all) {
    last = got;
    total = all;
  };
  ASSERT_TRUE(net::send(req).ok());
  EXPECT_EQ(last, 100000u);
  EXPECT_EQ(total, std::optional<std::uint64_t>(100000));
}

TEST(http_client, loopback_never_goes_through_a_proxy) {
  loopback_server server;
  ::setenv("http_proxy", "http://127.0.0.1:9", 1);
  auto answer = net::get(server.base() + "/p");
  ::unsetenv("http_proxy");
  ASSERT_TRUE(answer.ok()) << answer.error();
}

TEST(http_client, https_goes_through_the_proxy_named_in_the_environment) {
  loopback_server proxy([](const recorded_request &) {
    canned_response r;
    r.status = 403;
    r.reason = "Forbidden";
    return r;
  });
  ::setenv("https_proxy", proxy.base().c_str(), 1);
  auto answer = net::get("https://analytics.quillfern.invalid/capture/", 5s);
  ::unsetenv("https_proxy");
  EXPECT_FALSE(answer.ok());
  auto seen = proxy.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "CONNECT");
  EXPECT_EQ(seen[0].target, "analytics.quillfern.invalid:443");
}

namespace {

int free_port() {
  loopback_server probe;
  return probe.port();
}

} // namespace

TEST(http_client, a_certificate_that_does_not_check_out_is_refused) {
  if (std::system("command -v openssl >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "openssl is not installed";
  char dir_pattern[] = "/tmp/qf-tls-XXXXXX";
  ASSERT_NE(::mkdtemp(dir_pattern), nullptr);
  std::string dir = dir_pattern;
  std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -days 1 -keyout " +
                     dir + "/key.pem -out " + dir + "/cert.pem >/dev/null 2>&1";
  ASSERT_EQ(std::system(make.c_str()), 0);
  int port = free_port();
  std::string serve = "openssl s_server -quiet -www -accept 127.0.0.1:" + std::to_string(port) +
                      " -cert " + dir + "/cert.pem -key " + dir + "/key.pem >/dev/null 2>&1 & echo $! > " +
                      dir + "/pid";
  ASSERT_EQ(std::system(serve.c_str()), 0);
  // The server takes a moment to listen; a refused connection is retried.
  result<net::http_response> answer = fail("");
  for (int i = 0; i < 50; ++i) {
    answer = net::get("https://127.0.0.1:" + std::to_string(port) + "/", 2s);
    if (answer.ok() || answer.error() != "Could not connect to the server.")
      break;
    std::this_thread::sleep_for(100ms);
  }
  std::system(("kill $(cat " + dir + "/pid) 2>/dev/null; rm -rf " + dir).c_str());
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "The secure connection could not be made.");
}

TEST(http_client, a_closed_port_is_a_connection_failure) {
  int port;
  {
    loopback_server gone;
    port = gone.port();
  }
  auto answer = net::get("http://127.0.0.1:" + std::to_string(port) + "/");
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "Could not connect to the server.");
}

struct url_case {
  const char *url;
  bool allowed;
};

TEST(http_client, allows_https_and_loopback_http_only) {
  const url_case cases[] = {
      {"https://example.com/x", true},
      {"HTTPS://Example.com", true},
      {"http://127.0.0.1:8080/capture/", true},
      {"http://example.com/", false},
      {"http://localhost:8080/", false},
      {"http://127.0.0.1@example.com/", false},
      {"http://127.0.0.2/", false},
      {"ftp://127.0.0.1/", false},
      {"file:///etc/passwd", false},
      {"not a url", false},
      {"", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(net::url_allowed(c.url), c.allowed) << c.url;
  auto refused = net::get("http://example.com/");
  ASSERT_FALSE(refused.ok());
}

TEST(http_client, status_texts) {
  EXPECT_EQ(net::status_text(503), "503 Service Unavailable");
  EXPECT_EQ(net::status_text(404), "404 Not Found");
  EXPECT_EQ(net::status_text(200), "200 OK");
  EXPECT_EQ(net::status_text(599), "599 <unknown status code>");
}
