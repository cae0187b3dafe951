/*
 * Checks the configuration text built into the program and the record made from it. Tests that
 * need exact values pass the text and a fixed set of settings to build_record_from, so results do
 * not depend on the built-in settings. The override test instead calls build_record, which takes
 * its settings file from the QUILLFERN_SETTINGS variable. Malformed input is made by editing one
 * spot of the real text, so each case differs from a valid configuration in a single respect.
 */
#include "config/config.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "testing/env.hpp"

using namespace quillfern::config;
using quillfern::shell::json;

namespace {

// Binary mode keeps line ends as they are on disk; text mode on Windows would turn CRLF into LF
// and spoil the byte comparison. A file that cannot be opened gives an empty string.
std::string read_file(const std::filesystem::path &p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Changes the first occurrence only. If the text to replace is gone, the test fails here, so a
// case cannot quietly run on unedited input after the configuration changes.
std::string replaced(std::string text, std::string_view from,
                     std::string_view to) {
  auto pos = text.find(from);
  EXPECT_NE(pos, std::string::npos) << from;
  if (pos != std::string::npos)
    text.replace(pos, from.size(), to);
  return text;
}

// Made-up values that are easy to recognise in the record, where they appear in the policy, the
// updater section and the plain values.
json test_settings() {
  return {{"site_base", "https://site.test"},
          {"analytics_eu", "https://eu.test"},
          {"analytics_us", "https://us.test"},
          {"update_endpoint", "https://dl.test/latest.json"},
          {"update_pubkey", "KEY"},
          {"support_email", "help@site.test"},
          {"authors", "Someone"}};
}

} // namespace

TEST(config, text_is_kept_byte_for_byte_with_crlf_line_ends) {
  std::string_view text = config_text();
  EXPECT_EQ(text, read_file(QF_CONFIG_TEXT_PATH));
  // The file must end in exactly one line break after the closing brace. This stops the test at
  // once, while a mismatch with the source file above lets the line-end scan still run.
  ASSERT_TRUE(text.ends_with("}\r\n"));
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      ASSERT_EQ(text[i - 1], '\r') << "bare line feed at byte " << i;
    }
  }
}

TEST(config, file_associations_follow_the_bundle_table) {
  // One row for each group, in the order of the configuration, since rows and groups are paired by
  // index.
  struct group {
    const char *name;
    std::size_t exts;
    const char *mime; // nullptr: none
  } const want[] = {
      {"PDF document", 1, "application/pdf"},
      {"Markdown document", 5, "text/markdown"},
      {"Image", 16, nullptr},
      {"Word document", 1, nullptr},
      {"OpenDocument text", 1, nullptr},
      {"Plain text document", 5, "text/plain"},
      {"Spreadsheet", 7, nullptr},
      {"Source code", 99, nullptr},
      {"eBook", 1, "application/epub+zip"},
      {"Comic book", 2, nullptr},
      {"Camera raw photo", 16, nullptr},
      {"Rich Text document", 1, "text/rtf"},
      {"Presentation", 5, nullptr},
      {"iWork document", 3, nullptr},
      {"FictionBook", 1, "application/x-fictionbook+xml"},
      {"Video", 5, nullptr},
      {"Audio", 8, nullptr},
      {"Archive", 5, nullptr},
      {"Jupyter notebook", 1, "application/x-ipynb+json"},
      {"Font", 4, nullptr},
      {"Email message", 1, "message/rfc822"},
      {"Database", 4, nullptr},
      {"3D model", 4, nullptr},
      {"Diagram", 6, nullptr},
  };
  json groups = json::parse(config_text()).at("bundle").at("fileAssociations");
  // Fatal, because the loop below indexes the table with the position of the group and would run
  // past its end if there were more groups than rows.
  ASSERT_EQ(groups.size(), std::size(want));
  // Declared outside the loop so that an extension claimed by two different groups is caught, not
  // just a repeat within one.
  std::set<std::string> seen;
  std::size_t total = 0;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const json &g = groups[i];
    SCOPED_TRACE(want[i].name);
    EXPECT_EQ(g.at("name"), want[i].name);
    EXPECT_EQ(g.at("role"), "Viewer");
    EXPECT_EQ(g.at("ext").size(), want[i].exts);
    if (want[i].mime)
      EXPECT_EQ(g.at("mimeType"), want[i].mime);
    else
      EXPECT_FALSE(g.contains("mimeType"));
    for (const auto &e : g.at("ext")) {
      std::string ext = e.get<std::string>();
      EXPECT_TRUE(seen.insert(ext).second) << ext << " occurs twice";
      // Extensions are stored without a dot and in lower case, so "PDF" or ".pdf" would fail here.
      for (char c : ext)
        EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) << ext;
      ++total;
    }
  }
  // The row counts add up to 202, the large shares being 99 for source code and 16 each for images
  // and raw photos.
  EXPECT_EQ(total, 202u);
  // Spot checks by name, as the counts alone would not notice one extension swapped for another.
  // "3fr" is the one expected to be absent.
  for (const char *ext : {"pdf", "md", "psb", "org", "kdc", "drawio", "3fr"})
    EXPECT_EQ(seen.count(ext), std::string_view(ext) == "3fr" ? 0u : 1u) << ext;
}

TEST(config, record_holds_the_configured_values) {
  record rec = build_record_from(config_text(), test_settings());
  EXPECT_EQ(rec.product_name, "Quillfern");
  EXPECT_EQ(rec.main_binary_name, "quillfern");
  EXPECT_EQ(rec.version, "0.2.1");
  EXPECT_EQ(rec.identifier, "com.corvalent.quillfern");
  EXPECT_EQ(rec.dev_url, "http://localhost:1420");

  // Fatal, since the next line takes the first element.
  ASSERT_EQ(rec.windows.size(), 1u);
  const auto &w = rec.windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.page, "index.html");
  EXPECT_EQ(w.title, "Quillfern");
  EXPECT_EQ(w.width, 1040);
  EXPECT_EQ(w.height, 720);
  EXPECT_EQ(w.min_width, 640);
  EXPECT_EQ(w.min_height, 420);
  EXPECT_FALSE(w.create);
  EXPECT_TRUE(w.drag_drop);

  // Kept as a list of pairs because the order of the directives is compared too. The two analytics
  // addresses in connect-src come from the test settings and show that placeholders were filled
  // in.
  const std::pair<std::string, std::string> csp[] = {
      {"default-src", "'self'"},
      {"script-src", "'self' 'wasm-unsafe-eval'"},
      {"worker-src", "'self' blob:"},
      {"style-src", "'self' 'unsafe-inline' blob: data:"},
      {"img-src", "'self' asset: http://asset.localhost blob: data: https:"},
      {"font-src", "'self' asset: http://asset.localhost blob: data:"},
      {"media-src", "'self' asset: http://asset.localhost blob: data:"},
      {"connect-src", "'self' ipc: http://ipc.localhost asset: "
                      "http://asset.localhost blob: data: https://eu.test "
                      "https://us.test"},
      {"frame-src", "'self' blob:"},
      {"object-src", "'none'"},
      {"base-uri", "'self'"},
      {"form-action", "'none'"},
  };
  EXPECT_EQ(rec.csp, (std::vector(std::begin(csp), std::end(csp))));
  EXPECT_EQ(rec.csp_exempt, std::vector<std::string>{"style-src"});

  // Comparing the dumped text pins the whole section at once: an extra member, a missing one or a
  // changed value all show up.
  EXPECT_EQ(rec.updater.dump(),
            R"({"endpoints":["https://dl.test/latest.json"],"pubkey":"KEY",)"
            R"("windows":{"installMode":"passive"}})");
  EXPECT_EQ(rec.values.site_base, "https://site.test");
  EXPECT_EQ(rec.values.support_email, "help@site.test");
}

TEST(config, built_in_settings_and_their_overrides) {
  quillfern::testing::env_guard settings("QUILLFERN_SETTINGS", std::nullopt);
  // Built before any override exists, as the baseline for the values that the settings file leaves
  // alone.
  record plain = build_record();
  EXPECT_EQ(plain.updater.at("pubkey").get<std::string>().size(), 152u);
  EXPECT_TRUE(plain.values.analytics_eu.starts_with("https://"));

  // The random number keeps test runs that share the temporary directory from using the same file.
  auto file = std::filesystem::temp_directory_path() /
              ("qf-settings-" + std::to_string(std::random_device()()) + ".json");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before build_record reads it. Just two settings are given; the others must keep their built-in
  // values.
  std::ofstream(file) << R"({"analytics_eu": "http://127.0.0.1:5071",
                            "update_endpoint": "http://127.0.0.1:5072/m.json"})";
  quillfern::testing::set_env("QUILLFERN_SETTINGS", file.string());
  record over = build_record();
  EXPECT_EQ(over.values.analytics_eu, "http://127.0.0.1:5071");
  EXPECT_EQ(over.values.analytics_us, plain.values.analytics_us);
  // Index 7 is connect-src, counting from default-src at 0. The overridden address must take the
  // place of the built-in one, with the second analytics address still behind it.
  EXPECT_TRUE(over.csp[7].second.ends_with(" data: http://127.0.0.1:5071 " +
                                           plain.values.analytics_us))
      << over.csp[7].second;
  EXPECT_EQ(over.updater.at("endpoints")[0], "http://127.0.0.1:5072/m.json");

  // Valid JSON but an array, so this checks the shape of the settings rather than their syntax.
  // Opening the stream again discards the earlier content.
  std::ofstream(file) << "[1, 2]";
  EXPECT_THROW(build_record(), std::runtime_error);
  // A settings file that is named but absent is an error and does not fall back to the built-in
  // values.
  quillfern::testing::set_env("QUILLFERN_SETTINGS", file.string() + ".missing");
  EXPECT_THROW(build_record(), std::runtime_error);
  std::filesystem::remove(file);
}

// The valid cases guard against a parser that refuses too much. The unedited text comes first, so
// if that fails, the failures below say little about their own edits.
TEST(config, malformed_configurations_are_refused) {
  const std::string text(config_text());
  struct {
    const char *name;
    std::string text;
    bool ok;
  } const cases[] = {
      // valid
      {"as built", text, true},
      {"pre-release version",
       replaced(text, R"("version": "0.2.1")", R"("version": "1.0.0-beta.1+b5")"),
       true},
      {"IPv6 dev server",
       replaced(text, "http://localhost:1420", "http://[::1]:1420/"), true},
      // malformed: must fail
      {"two-part version",
       replaced(text, R"("version": "0.2.1")", R"("version": "0.2")"), false},
      {"leading zero",
       replaced(text, R"("version": "0.2.1")", R"("version": "0.02.1")"), false},
      {"dev server not a URL",
       replaced(text, "http://localhost:1420", "localhost 1420"), false},
      {"port out of range",
       replaced(text, "http://localhost:1420", "http://localhost:99999"), false},
      {"unknown placeholder",
       replaced(text, "${analytics_us}", "${analytics_moon}"), false},
      {"missing member",
       replaced(text, R"("productName")", R"("productTitle")"), false},
      {"not JSON", text.substr(0, text.size() / 2), false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    if (c.ok) {
      EXPECT_NO_THROW(build_record_from(c.text, test_settings()));
      continue;
    }
    // Caught by hand instead of with EXPECT_THROW because the message is checked as well. An
    // exception of another type is not caught here and fails the test.
    try {
      build_record_from(c.text, test_settings());
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error &e) {
      // The shared prefix must be there whatever went wrong, from a JSON syntax error to a port
      // such as 99999.
      EXPECT_TRUE(std::string_view(e.what()).starts_with("invalid configuration: "))
          << e.what();
    }
  }
}
