/*
 * Checks the feed reader and the lookup built on it. The parser tests assemble small RSS documents
 * with the two string helpers and compare the notes that come out, for well-formed and for broken
 * input. The lookup tests start a loopback HTTP server with a canned answer, so the whole path of
 * request, status check, parsing and choice of note runs without an outside site. Failure cases
 * also capture standard error, because the returned null alone doesn't tell a failed fetch from a
 * feed without a match.
 */
#include <gtest/gtest.h>

#include "net/tests/loopback_server.hpp"
#include "whats_new/whats_new.hpp"

using namespace quillfern;
namespace qt = quillfern::testing;
using quillfern::whats_new::parse_feed;
using quillfern::whats_new::same_version;
using quillfern::whats_new::max_feed_bytes;

namespace {

// The arguments go in unescaped, so a test can put references, CDATA or nested tags straight into
// a title or after the link.
std::string item(const std::string &title, const std::string &link,
                 const std::string &extra = "") {
  return "<item><title>" + title + "</title><link>" + link + "</link>" + extra + "</item>";
}

// The channel's own title and link both carry 0.9.9. They stand outside an item, so a parser that
// collected fields there would return an extra note or a wrong version.
std::string feed(const std::string &items) {
  return "<?xml version=\"1.0\"?><rss version=\"2.0\" "
         "xmlns:content=\"http://purl.org/rss/1.0/modules/content/\"><channel>"
         "<title>0.9.9 channel</title><link>https://x/#0.9.9</link>" +
         items + "</channel></rss>";
}

} // namespace

TEST(Feed, FindsVersionsFromLinkOrTitle) {
  struct row {
    std::string title, link, version; // empty version: dropped
  };
  // A usable link fragment comes before the title, as in "Big update" with "#v0.3.0". "#beta" is
  // no version, so "0.4: quick" falls back to its title, cut at the colon. "1.2-beta" is dropped
  // because a hyphen doesn't end the candidate.
  std::vector<row> rows = {
      {"v0.2.1 (June 2026)", "https://s/docs/releases/", "0.2.1"},
      {"Big update", "https://s/news#v0.3.0", "0.3.0"},
      {"Welcome", "https://s/welcome", ""},
      {"0.2.1 &#8212; fixes", "https://s/", "0.2.1"},
      {"0.4: quick", "https://s/#beta", "0.4"},
      {"1.2-beta", "https://s/", ""},
      {"1", "https://s/", ""},
      {"1..2 x", "https://s/", ""},
      {"vv10.0", "", "10.0"},
  };
  for (const auto &r : rows) {
    auto notes = parse_feed(feed(item(r.title, r.link)));
    if (r.version.empty()) {
      EXPECT_TRUE(notes.empty()) << r.title;
    } else {
      ASSERT_EQ(notes.size(), 1u) << r.title;
      EXPECT_EQ(notes[0].version, r.version) << r.title;
    }
  }
}

TEST(Feed, ReadsFieldsReferencesAndCdata) {
  auto notes = parse_feed(feed(item(
      "  0.2.1 &#8212; fixes &amp; more &bogus;&#x1F600;&#xD800; ", "https://s/",
      "<pubDate>Tue, 02 Jun 2026 10:00:00 GMT</pubDate>"
      "<content:encoded><![CDATA[<p>Hi <script>x</script></p>]]></content:encoded>")));
  ASSERT_EQ(notes.size(), 1u);
  // &bogus; and the surrogate &#xD800; each add nothing, and the outer blanks go only after all
  // the pieces have been joined.
  EXPECT_EQ(notes[0].title, "0.2.1 \u2014 fixes & more \U0001F600");
  EXPECT_EQ(notes[0].date, "Tue, 02 Jun 2026 10:00:00 GMT");
  // Tags inside CDATA arrive as plain characters, so the script element neither becomes an event
  // nor is removed.
  EXPECT_EQ(notes[0].html, "<p>Hi <script>x</script></p>");
  EXPECT_EQ(notes[0].version, "0.2.1");
}

TEST(Feed, HostileAndBrokenDocuments) {
  // A document type with entities is skipped; its entities stay unknown.
  std::string doctype =
      "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY x SYSTEM \"file:///etc/passwd\">"
      "<!ENTITY y \"boom\">]><rss><channel>" +
      item("0.1.0 &x;&y;", "") + "</channel></rss>";
  auto notes = parse_feed(doctype);
  ASSERT_EQ(notes.size(), 1u);
  // Both unknown entities become empty text, which leaves "0.1.0 " to be trimmed.
  EXPECT_EQ(notes[0].title, "0.1.0");

  // A nested element inside a field replaces its name: the outer field is lost.
  notes = parse_feed(feed(item("0.1.0", "", "<pubDate>a<b>c</b>d</pubDate>")));
  ASSERT_EQ(notes.size(), 1u);
  // The start of b takes over as current field and its end clears it, so the closing pubDate finds
  // no field to store.
  EXPECT_EQ(notes[0].date, "");

  // Malformed after the first item: the finished item stays.
  notes = parse_feed("<rss>" + item("0.1.0", "") + item("0.2.0", "") + "<item><title>0.3.0</x>");
  // The mismatched </x> ends the walk before the third item closes, so only the two finished ones
  // are returned.
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[1].version, "0.2.0");

  // Bare text is not an error for the reader: it gives one text event, then the end of input, and
  // no item.
  EXPECT_TRUE(parse_feed("not xml at all").empty());
  EXPECT_TRUE(parse_feed("").empty());
  // An item opened again drops the first one.
  notes = parse_feed("<rss><item><title>0.1.0</title><item><title>0.2.0</title></item></item></rss>");
  // The first </item> completes 0.2.0; the second finds no item in progress and adds nothing.
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].version, "0.2.0");
}

TEST(Feed, SameVersion) {
  struct row {
    const char *a, *b;
    bool same;
  };
  // Trailing zero parts go only while more than two parts remain: "1.0.0" becomes "1.0", which
  // still differs from "1". A leading "v" is not stripped here, so "v0.2.1" differs from "0.2.1".
  for (auto r : std::vector<row>{{"0.2.0", "0.2", true},
                                  {"0.3", "0.3.0", true},
                                  {"1.0.0", "1", false},
                                  {"v0.2.1", "0.2.1", false},
                                  {"0.2.1", "0.2.1", true},
                                  {"1.0.0.0", "1.0", true}})
    EXPECT_EQ(same_version(r.a, r.b), r.same) << r.a << " " << r.b;
}

TEST(WhatsNew, PicksTheNoteFromTheSite) {
  std::string body = feed(item("0.3.0", "https://s/") + item("0.2.1 (June)", "https://s/"));
  // Other paths get 404, so the expectations below also prove that "/rss.xml" is requested.
  qt::loopback_server server([&](const qt::recorded_request &req) {
    qt::canned_response r;
    r.body = req.target == "/rss.xml" ? body : "";
    r.status = req.target == "/rss.xml" ? 200 : 404;
    return r;
  });
  EXPECT_EQ(whats_new::whats_new(server.base(), "0.2.1", false)["title"], "0.2.1 (June)");
  // No note is for 0.4, so `latest` falls back to the first item of the feed; without it the next
  // call gives null.
  EXPECT_EQ(whats_new::whats_new(server.base(), "0.4", true)["version"], "0.3.0");
  EXPECT_TRUE(whats_new::whats_new(server.base(), "0.4", false).is_null());
  EXPECT_EQ(whats_new::whats_new(server.base(), "0.3", false)["version"], "0.3.0");
  auto answer = whats_new::whats_new(server.base(), "0.3.0", false);
  std::vector<std::string> keys;
  for (auto &[k, v] : answer.items())
    keys.push_back(k);
  // The key order follows the assignments in to_json.
  EXPECT_EQ(keys, (std::vector<std::string>{"version", "title", "date", "html"}));
}

TEST(WhatsNew, FailuresAnswerNullWithOneLine) {
  qt::loopback_server server([](const qt::recorded_request &) {
    qt::canned_response r;
    r.status = 404;
    r.reason = "Not Found";
    return r;
  });
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(whats_new::whats_new(server.base(), "0.1", true).is_null());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "No release notes: rss.xml answered 404 Not Found\n");

  qt::loopback_server big([](const qt::recorded_request &) {
    qt::canned_response r;
    r.body = std::string(max_feed_bytes + 10, 'x');
    return r;
  });
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(whats_new::whats_new(big.base(), "0.1", true).is_null());
  // A body of x characters would give null even if it were accepted, so this message is what shows
  // that the size limit took effect.
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("No release notes: "), std::string::npos);
}
