#include <gtest/gtest.h>

#include "net/tests/loopback_server.hpp"
#include "support/support.hpp"

using namespace quillfern;
namespace qt = quillfern::testing;

namespace {

std::string encode(const std::string &bytes) {
  static const char *abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    unsigned n = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
    for (int s = 18; s >= 0; s -= 6)
      out += abc[(n >> s) & 63];
  }
  std::size_t rest = bytes.size() - i;
  if (rest) {
    unsigned n = (unsigned char)bytes[i] << 16 | (rest == 2 ? (unsigned char)bytes[i + 1] << 8 : 0);
    out += abc[(n >> 18) & 63];
    out += abc[(n >> 12) & 63];
    out += rest == 2 ? abc[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

struct upload_site {
  int status = 201;
  std::string reason = "Created";
  std::string body = R"({"url":"https://site/img/1.png","extra":1})";
  qt::loopback_server server{[this](const qt::recorded_request &) {
    qt::canned_response r;
    r.status = status;
    r.reason = reason;
    r.body = body;
    return r;
  }};
  support::options opts() { return {server.base(), "https://a", "key"}; }
};

} // namespace

TEST(Base64, DecodesOnlyCanonicalPaddedText) {
  struct row {
    const char *in;
    bool ok;
    const char *out;
  };
  for (auto r : std::vector<row>{{"", true, ""},
                                  {"TWFu", true, "Man"},
                                  {"TWE=", true, "Ma"},
                                  {"TQ==", true, "M"},
                                  {"TQ", false, ""},
                                  {"TR==", false, ""},
                                  {"TWF=", false, ""},
                                  {"T=Q=", false, ""},
                                  {"TW-u", false, ""},
                                  {"TQ==TWFu", false, ""}}) {
    auto got = support::decode_base64(r.in);
    EXPECT_EQ(got.ok(), r.ok) << r.in;
    if (got.ok()) {
      EXPECT_EQ(got.value(), r.out) << r.in;
    }
  }
}

TEST(Upload, PostsThePngAndAnswersTheAddress) {
  upload_site site;
  std::string png = "\x89PNG\r\n\x1a\nrest";
  auto url = support::upload_report_image(
      site.opts(), "data:image/png;base64,data:image/png;base64," + encode(png));
  ASSERT_TRUE(url) << url.error();
  EXPECT_EQ(url.value(), "https://site/img/1.png");
  auto reqs = site.server.requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].method, "POST");
  EXPECT_EQ(reqs[0].target, "/api/report-image");
  EXPECT_EQ(reqs[0].headers["content-type"], "image/png");
  EXPECT_EQ(reqs[0].body, png);
}

TEST(Upload, SizeLimitIsThreeMebibytes) {
  upload_site site;
  std::string exact(support::max_image_bytes, 'a');
  EXPECT_TRUE(support::upload_report_image(site.opts(), encode(exact)));
  auto over = support::upload_report_image(site.opts(), encode(exact + "b"));
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error(), "The screenshot is too big");
  EXPECT_EQ(site.server.requests().size(), 1u);
}

TEST(Upload, Failures) {
  struct row {
    int status;
    std::string reason, body, error;
  };
  std::vector<row> rows = {
      {503, "Service Unavailable", "", "The screenshot did not upload (503 Service Unavailable)"},
      {599, "Odd", "", "The screenshot did not upload (599 <unknown status code>)"},
      {200, "OK", "not json", "error decoding response body: the answer is not JSON"},
      {200, "OK", R"({"href":"x"})", "error decoding response body: missing field `url`"},
  };
  for (const auto &r : rows) {
    upload_site site;
    site.status = r.status;
    site.reason = r.reason;
    site.body = r.body;
    auto got = support::upload_report_image(site.opts(), encode("png"));
    ASSERT_FALSE(got) << r.status;
    EXPECT_EQ(got.error(), r.error);
  }
  upload_site site;
  auto bad = support::upload_report_image(site.opts(), "data:image/png;base64,@@@@");
  ASSERT_FALSE(bad);
  EXPECT_EQ(site.server.requests().size(), 0u);
}
