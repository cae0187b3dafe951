/*
 * Pins the grant of platform commands, the addresses the opener accepts and the glob patterns that
 * both rest on. The first test checks the size and form of the key list, the next two run tables
 * of allowed and refused input through the public checks, and the last tries the pattern matcher
 * directly.
 */
#include "config/permissions.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "config/glob_pattern.hpp"

using namespace quillfern::config;

// The totals are meant to change only together with the grant table, so a command added or dropped
// by accident fails here.
TEST(permissions, the_grant_holds_111_keys_in_14_sets) {
  auto keys = allowed_platform_commands();
  EXPECT_EQ(keys.size(), 111u);
  std::set<std::string> sets;
  for (const auto &k : keys) {
    ASSERT_TRUE(k.starts_with("plugin:")) << k;
    auto bar = k.find('|');
    ASSERT_NE(bar, std::string::npos) << k;
    // "plugin:" is 7 characters long, so the set name runs from there to the bar: in
    // "plugin:app|version" the bar is at 10 and the name is the 3 characters "app".
    sets.insert(k.substr(7, bar - 7));
  }
  EXPECT_EQ(sets.size(), 14u);
  // A set drops duplicates, so an equal count proves that no key is listed twice.
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), 111u);
}

// Both halves of the check are exact about case and length: "Main", "main2" and a key with a
// trailing space are refused. "pop-" alone is allowed because the star also matches nothing.
TEST(permissions, platform_commands_by_key_and_window) {
  struct {
    const char *key;
    const char *label;
    bool allowed;
  } cases[] = {
      // the commands the interface uses, from both kinds of window
      {"plugin:webview|create_webview_window", "main", true},
      {"plugin:webview|create_webview_window", "pop-1734430000000", true},
      {"plugin:window|set_title", "pop-1734430000000", true},
      {"plugin:window|set_always_on_top", "pop-1", true},
      {"plugin:window|close", "pop-", true},
      {"plugin:window|start_dragging", "main", true},
      {"plugin:clipboard-manager|write_text", "main", true},
      {"plugin:process|restart", "main", true},
      {"plugin:opener|open_path", "main", true},
      {"plugin:updater|check", "main", true},
      {"plugin:app|version", "main", true},
      // program commands are not checked here
      {"take_opened_files", "other", true},
      {"quit_app", "", true},
      // windows outside the grant
      {"plugin:window|set_title", "other", false},
      {"plugin:window|set_title", "Main", false},
      {"plugin:window|set_title", "main2", false},
      {"plugin:window|set_title", "xpop-1", false},
      {"plugin:window|set_title", "", false},
      // keys outside the grant
      {"plugin:process|exit", "main", false},
      {"plugin:clipboard-manager|read_text", "main", false},
      {"plugin:clipboard-manager|clear", "main", false},
      {"plugin:fs|read_file", "main", false},
      {"plugin:window|set_title ", "main", false},
      {"plugin:Window|set_title", "main", false},
      {"plugin:", "main", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.key) + " from '" + c.label + "'");
    // An empty result means allowed. The message is dereferenced only when that expectation fails,
    // and the other branch uses value_or, so a missing refusal shows as a mismatch instead of an
    // invalid access.
    auto refusal = check_platform_command(c.key, c.label);
    if (c.allowed)
      EXPECT_FALSE(refusal.has_value()) << *refusal;
    else
      EXPECT_EQ(refusal.value_or(""),
                "Command " + std::string(c.key) + " not allowed by ACL");
  }
}

// "https:example.com" is refused because the web patterns require the two slashes, whereas
// "mailto:" and "tel:" need none. Spaces and line breaks are refused wherever they stand, even
// after an otherwise valid address.
TEST(permissions, opener_opens_mail_phone_and_web_addresses_only) {
  struct {
    const char *url;
    bool allowed;
  } cases[] = {
      {"https://quillfern.example/help", true},
      {"http://example.com", true},
      {"HTTPS://example.com/Path", true},
      {"mailto:someone@example.com?subject=Hi", true},
      {"tel:+15551234", true},
      {"file:///etc/passwd", false},
      {"ftp://example.com/x", false},
      {"javascript:alert(1)", false},
      {"https:example.com", false},
      {"/usr/bin/true", false},
      {"", false},
      {"https://example.com/a b", false},
      {" https://example.com", false},
      {"https://example.com/\n", false},
      {"smb://server/share", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(opener_url_allowed(c.url), c.allowed);
  }
}

// A star matches any run of characters, even an empty one, and a question mark exactly one. In
// "a*b*c" against "axxbyyc" the stars take "xx" and "yy"; without the final "c" there is no match.
// A closing bracket placed first in a class is an ordinary member, and a backslash makes the next
// character literal.
TEST(glob_pattern, matches_and_compiles) {
  struct {
    const char *pattern;
    const char *text;
    bool want;
  } cases[] = {
      {"pop-*", "pop-", true},
      {"pop-*", "pop-123", true},
      {"pop-*", "popup", false},
      {"main", "main", true},
      {"main", "mains", false},
      {"*.json", "a/b.json", true},
      {"a*b*c", "axxbyyc", true},
      {"a*b*c", "axxbyy", false},
      {"**", "", true},
      {"?x", "ax", true},
      {"?x", "x", false},
      {"[a-c]1", "b1", true},
      {"[!a-c]1", "b1", false},
      {"[!a-c]1", "d1", true},
      {"[]]", "]", true},
      {"\\*", "*", true},
      {"\\*", "a", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.text);
    auto p = glob_pattern::compile(c.pattern);
    // Fatal, as there is no pattern to match with when compiling fails.
    ASSERT_TRUE(p.ok()) << p.error();
    EXPECT_EQ(p.value().matches(c.text), c.want);
  }
  // An unclosed class and a backslash with nothing after it are errors when compiling, not
  // patterns that never match.
  for (const char *bad : {"[abc", "pop-[", "a\\"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(glob_pattern::compile(bad).ok());
  }
}
