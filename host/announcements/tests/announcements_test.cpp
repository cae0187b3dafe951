/*
 * Checks the announcement reader at two levels. The reading functions get literal JSON, and fetch
 * runs against a loopback server whose handler plays the web site. The fetch tests also capture
 * standard error, because the line printed there is the only thing that tells a failed site from
 * one with no valid announcements.
 */
#include <gtest/gtest.h>

#include "announcements/announcements.hpp"
#include "net/tests/loopback_server.hpp"

using namespace quillfern;
namespace qt = quillfern::testing;
using shell::json;

namespace {

json doc(const std::string &text) { return json::parse(text); }

// Leaves the status at its default, which the fetch test relies on to count as success.
qt::canned_response ok(std::string body) {
  qt::canned_response r;
  r.body = std::move(body);
  return r;
}

} // namespace

TEST(Announcements, FillsDefaultsAndKeepsKeyOrder) {
  auto list = announcements::read_document(doc(
      R"({"announcements":[{"zzz":1,"id":"a","title":"T","action":{"label":"Go","url":"https://x/"}}]})"));
  ASSERT_EQ(list.size(), 1u);
  // Comparing the dumped text instead of json values checks the key order as well. The unknown key
  // "zzz" must be gone from it.
  EXPECT_EQ(list[0].dump(),
            R"({"id":"a","style":"card","kind":"news","label":null,"title":"T","message":null,)"
            R"("action":{"label":"Go","url":"https://x/"},"starts":null,"ends":null,"plans":[],"countdown":false})");
}

TEST(Announcements, SkipsInvalidEntries) {
  // Each entry has a single fault and is otherwise valid, so a rejection can be put down to the
  // one rule it breaks.
  const char *entries[] = {
      R"({"id":"a","title":"T","action":{"label":"Go","url":"http://x/"}})",
      R"({"id":"a","title":"T","action":{"label":"Go","url":"HTTPS://x/"}})",
      R"({"id":"","title":"T","action":{"label":"Go","url":"https://x/"}})",
      R"({"id":"a","title":"","action":{"label":"Go","url":"https://x/"}})",
      R"({"id":"a","title":"T"})",
      R"({"id":"a","title":"T","style":null,"action":{"label":"Go","url":"https://x/"}})",
      R"({"id":"a","title":"T","plans":["free",1],"action":{"label":"Go","url":"https://x/"}})",
      R"({"id":"a","title":"T","countdown":"yes","action":{"label":"Go","url":"https://x/"}})",
      R"({"id":7,"title":"T","action":{"label":"Go","url":"https://x/"}})",
      R"(["a","bar","news",null,"T",null,["Go"]])",
      R"("just text")",
  };
  for (const char *e : entries)
    EXPECT_FALSE(announcements::read_announcement(doc(e))) << e;
}

TEST(Announcements, ReadsTheArrayForm) {
  // Fills all eleven positions, so no fallback hides a value that was read from the wrong place.
  auto read = announcements::read_announcement(doc(
      R"(["__proto__","bar","sale","Sale","T","M",["Go","https://x/"],"2026-01-01",null,["pro"],true])"));
  ASSERT_TRUE(read);
  EXPECT_EQ((*read)["id"], "__proto__");
  EXPECT_EQ((*read)["style"], "bar");
  EXPECT_EQ((*read)["action"]["url"], "https://x/");
  EXPECT_EQ((*read)["plans"], json::array({"pro"}));
  EXPECT_EQ((*read)["countdown"], true);
}

TEST(Announcements, DocumentShapes) {
  // In turn: the member is not an array, the top level is an array, the member is absent, and the
  // document is null.
  for (const char *d : {R"({"announcements":{}})", "[]", R"({"news":[]})", "null"})
    EXPECT_EQ(announcements::read_document(doc(d)), json::array()) << d;
}

TEST(Announcements, FetchesFromTheSite) {
  std::string body =
      R"({"announcements":[{"id":"b","title":"T","action":{"label":"Go","url":"https://x/"}},)"
      R"({"id":"c","title":"T","action":{"label":"Go","url":"http://x/"}}]})";
  // The handler reads body by reference. It is declared before the server and so outlives it.
  qt::loopback_server server([&](const qt::recorded_request &req) {
    // A request for any other path gets 404, which would show up below as an empty list and a line
    // on standard error.
    if (req.target != "/offers.json") {
      qt::canned_response r;
      r.status = 404;
      return r;
    }
    return ok(body);
  });
  ::testing::internal::CaptureStderr();
  auto list = announcements::fetch(server.base());
  // Entry "c" is skipped for its http link, and this also checks that skipping an entry prints
  // nothing.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["id"], "b");
}

TEST(Announcements, FailuresGiveTheEmptyListAndOneLine) {
  qt::loopback_server down([](const qt::recorded_request &) {
    qt::canned_response r;
    r.status = 503;
    r.reason = "Service Unavailable";
    return r;
  });
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(announcements::fetch(down.base()), json::array());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "No announcements: offers.json answered 503 Service Unavailable\n");

  qt::loopback_server garbage([](const qt::recorded_request &) { return ok("<html>"); });
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(announcements::fetch(garbage.base()), json::array());
  // Only the prefix is compared, since the rest is the JSON library's own wording.
  EXPECT_EQ(::testing::internal::GetCapturedStderr().rfind("No announcements: ", 0), 0u);
}
