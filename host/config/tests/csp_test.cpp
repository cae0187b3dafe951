/*
 * Checks how the policy sent with a page is put together from the configured directives, the
 * script hashes of that page and an optional extra origin. Each case builds a small record, passes
 * it to page_policy and compares the whole resulting string, so directive order, source order and
 * separators all count.
 */
#include "config/csp.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quillfern::config;

namespace {

// Fills in just the two fields these tests are about. The default exemption for style-src matches
// the real configuration; a case passes its own list to exempt another directive.
record with_policy(std::vector<std::pair<std::string, std::string>> csp,
                   std::vector<std::string> exempt = {"style-src"}) {
  record rec;
  rec.csp = std::move(csp);
  rec.csp_exempt = std::move(exempt);
  return rec;
}

} // namespace

// Without hashes script-src stays as configured, and not even a missing 'self' is added. With
// hashes, 'self' is added if absent and the hashes follow it: "'wasm-unsafe-eval'" becomes
// "'wasm-unsafe-eval' 'self' 'sha256-A=' 'sha256-B='". The extra origin goes to img-src, font-src,
// media-src and connect-src, while style-src in the same case keeps its sources.
TEST(csp, page_policy_adds_hashes_to_script_src_only) {
  const std::vector<std::string_view> two = {"'sha256-A='", "'sha256-B='"};
  struct {
    const char *name;
    record rec;
    // Views of string literals, so they outlive the table.
    std::vector<std::string_view> hashes;
    std::string_view extra;
    const char *want;
  } const cases[] = {
      {"hashes after the configured sources",
       with_policy({{"default-src", "'self'"},
                    {"script-src", "'self' 'wasm-unsafe-eval'"},
                    {"style-src", "'self' 'unsafe-inline'"}}),
       two, "",
       "default-src 'self'; script-src 'self' 'wasm-unsafe-eval' 'sha256-A=' "
       "'sha256-B='; style-src 'self' 'unsafe-inline'"},
      {"'self' added when missing",
       with_policy({{"script-src", "'wasm-unsafe-eval'"}}), two, "",
       "script-src 'wasm-unsafe-eval' 'self' 'sha256-A=' 'sha256-B='"},
      {"no script-src: one is added",
       with_policy({{"default-src", "'self'"}}), two, "",
       "default-src 'self'; script-src 'self' 'sha256-A=' 'sha256-B='"},
      {"no hashes: untouched",
       with_policy({{"script-src", "'wasm-unsafe-eval'"}}), {}, "",
       "script-src 'wasm-unsafe-eval'"},
      {"script-src exempt: untouched",
       with_policy({{"script-src", "'none'"}}, {"script-src"}), two, "",
       "script-src 'none'"},
      {"'self' is a whole source, not a prefix",
       with_policy({{"script-src", "'self'x"}}), {"'sha256-A='"}, "",
       "script-src 'self'x 'self' 'sha256-A='"},
      {"extra origin for pictures, fonts, media and reads",
       with_policy({{"img-src", "'self'"},
                    {"font-src", "'self'"},
                    {"media-src", "'self'"},
                    {"connect-src", "'self'"},
                    {"style-src", "'self'"}}),
       {}, "http://127.0.0.1:4100",
       "img-src 'self' http://127.0.0.1:4100; font-src 'self' "
       "http://127.0.0.1:4100; media-src 'self' http://127.0.0.1:4100; "
       "connect-src 'self' http://127.0.0.1:4100; style-src 'self'"},
  };
  // An empty extra origin must leave no trace, not even a trailing space, which the exact
  // comparison would catch.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(page_policy(c.rec, c.hashes, c.extra), c.want);
  }
}
