#include "net/http_client.hpp"

#include <gtest/gtest.h>

#include "loopback_server.hpp"
#include "testing/env.hpp"

using namespace quillfern;
using namespace std::chrono_literals;
using quillfern::testing::canned_response;
using quillfern::testing::loopback_server;
using quillfern::testing::recorded_request;

TEST(http_client, posts_json_with_keys_in_ascending_order) {
  loopback_server server;
  // Keys are out of order at both levels, so sorting just the outer object would not pass.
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
  // A length of 0 shows that the body was sent though empty, not left out.
  EXPECT_EQ(seen[0].headers["content-length"], "0");
  EXPECT_EQ(seen[0].body, "");
}

TEST(http_client, gets_status_headers_and_body) {
  loopback_server server([](const recorded_request &) {
    canned_response r;
    r.status = 503;
    r.reason = "Service Unavailable";
    // Sent in mixed case and looked up below in lower case, which checks that received names are
    // lowered.
    r.headers = {{"X-Thing", "yes"}};
    r.body = "busy";
    return r;
  });
  auto answer = net::get(server.base() + "/x");
  // A 503 is still a completed exchange, so ok() holds while success() does not.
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
    // Far longer than the 200 ms the client allows, so the limit runs out first even on a slow
    // machine.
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
    // 5000 bytes against a limit of 4096: the transfer stops at the piece that would pass it, and
    // no partial body is returned.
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
      // A relative location, so the client has to complete it with the server's address before the
      // second request.
      r.headers = {{"Location", "/b"}};
    } else if (req.target == "/out") {
      r.status = 302;
      r.reason = "Found";
      // Refused before any connection is made, so the test does not depend on reaching that host.
      r.headers = {{"Location", "http://example.com/"}};
    } else {
      r.body = "here";
    }
    return r;
  });
  auto answer = net::get(server.base() + "/a");
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(answer.value().body, "here");
  // The response names the address that answered, not the one first asked for.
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
  // Captured by reference, which holds because send blocks and makes its calls before returning.
  // Each call overwrites the last, so the checks see the final report.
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
  // Points away from the server, so a request that obeyed the variable would not get its answer.
  quillfern::testing::env_guard proxy("http_proxy", "http://127.0.0.1:9");
  auto answer = net::get(server.base() + "/p");
  ASSERT_TRUE(answer.ok()) << answer.error();
}

TEST(http_client, a_closed_port_is_a_connection_failure) {
  int port;
  {
    // The server stops at the end of this block, leaving a port number that was just in use and
    // now refuses connections.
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
  // The table tests the rule by itself; this call shows that a request is held to it too.
  auto refused = net::get("http://example.com/");
  ASSERT_FALSE(refused.ok());
}

TEST(http_client, status_texts) {
  EXPECT_EQ(net::status_text(503), "503 Service Unavailable");
  EXPECT_EQ(net::status_text(404), "404 Not Found");
  EXPECT_EQ(net::status_text(200), "200 OK");
  EXPECT_EQ(net::status_text(599), "599 <unknown status code>");
}

TEST(http_client, stops_after_the_redirect_limit_and_never_redirects_a_post) {
  loopback_server server([](const recorded_request &) {
    canned_response r;
    r.status = 302;
    r.reason = "Found";
    r.headers = {{"Location", "/loop"}};
    return r;
  });
  net::http_request req;
  req.url = server.base() + "/loop";
  req.max_redirects = 2;
  auto looped = net::send(req);
  ASSERT_FALSE(looped.ok());
  EXPECT_EQ(looped.error(), "The request failed: too many redirects.");
  // The first request plus two followed redirects; the third 302 meets the limit and is not
  // followed.
  EXPECT_EQ(server.requests().size(), 3u);

  // The same redirect answers a POST, which comes back as it is: one more request, 3 + 1 = 4, and
  // the caller can read the location.
  auto posted = net::post_bytes(server.base() + "/loop", "x", "text/plain");
  ASSERT_TRUE(posted.ok()) << posted.error();
  EXPECT_EQ(posted.value().status, 302);
  ASSERT_NE(posted.value().header("location"), nullptr);
  EXPECT_EQ(server.requests().size(), 4u);
}
