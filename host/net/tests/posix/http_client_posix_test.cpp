// The HTTPS client where it relies on libcurl's ways: proxies from the
// environment and a certificate made by openssl.

#include "net/http_client.hpp"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "net/tests/loopback_server.hpp"

using namespace quillfern;
using namespace std::chrono_literals;
using quillfern::testing::canned_response;
using quillfern::testing::loopback_server;
using quillfern::testing::recorded_request;

// For https the client asks the proxy for a tunnel with CONNECT, naming host and port, 443 by
// default. The proxy resolves the name, so it need not exist here.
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
  // The 403 refuses the tunnel and is not the site's answer, so the call fails instead of
  // returning a status.
  EXPECT_FALSE(answer.ok());
  auto seen = proxy.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "CONNECT");
  EXPECT_EQ(seen[0].target, "analytics.quillfern.invalid:443");
}

namespace {

// The probe closes on return, which frees its port for openssl; nothing reserves it in between.
int free_port() {
  loopback_server probe;
  return probe.port();
}

} // namespace

TEST(http_client, a_certificate_that_does_not_check_out_is_refused) {
  if (std::system("command -v openssl >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "openssl is not installed";
  // A writable array, because mkdtemp replaces the X characters in place.
  char dir_pattern[] = "/tmp/qf-tls-XXXXXX";
  ASSERT_NE(::mkdtemp(dir_pattern), nullptr);
  std::string dir = dir_pattern;
  // The certificate names the right address but is signed by itself, so no trusted authority
  // vouches for it.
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
    // Any other result, good or bad, is the one to judge and ends the wait.
    if (answer.ok() || answer.error() != "Could not connect to the server.")
      break;
    std::this_thread::sleep_for(100ms);
  }
  // Cleans up before the checks, since a failing ASSERT leaves the test at once and the server
  // would keep running.
  std::system(("kill $(cat " + dir + "/pid) 2>/dev/null; rm -rf " + dir).c_str());
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "The secure connection could not be made.");
}

