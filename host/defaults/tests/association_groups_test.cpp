/*
 * Checks that configuration JSON becomes groups of lower-case extensions, that the built-in list
 * has its expected totals, and that group names reduce to registry identifiers. The parser cases
 * feed it literal text, so only the first test depends on the built-in configuration; its two
 * totals must change whenever an extension is added there.
 */
#include <gtest/gtest.h>

#include <set>

#include "defaults/association_groups.hpp"

using namespace quillfern::defaults;

TEST(association_groups, built_in_configuration) {
  const auto &groups = file_associations();
  ASSERT_EQ(groups.size(), 24u);
  std::set<std::string> seen;
  // The total counts duplicates and the set drops them, so both reach 202 only if no extension
  // appears twice.
  std::size_t total = 0;
  for (const auto &g : groups) {
    total += g.extensions.size();
    seen.insert(g.extensions.begin(), g.extensions.end());
  }
  EXPECT_EQ(total, 202u);
  EXPECT_EQ(seen.size(), 202u) << "an extension belongs to two groups";
  EXPECT_EQ(groups[0].name, "PDF document");
  EXPECT_EQ(groups[0].extensions, std::vector<std::string>{"pdf"});
  // The same address on a second call shows that the list is not rebuilt for each caller.
  EXPECT_EQ(&file_associations(), &groups);
}

TEST(association_groups, entries_become_groups) {
  auto groups = read_file_associations(R"({"bundle": {"fileAssociations": [
    {"ext": ["txt", "LOG"], "name": "Plain text document", "role": "Viewer"},
    {"ext": ["MD", "Markdown"], "mimeType": "text/markdown"},
    {"ext": ["ÄX"], "name": "Café"}
  ]}})");
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].name, "Plain text document");
  EXPECT_EQ(groups[0].extensions, (std::vector<std::string>{"txt", "log"}));
  // A group without a name is called after its lower-cased extensions, joined with a comma and a
  // space.
  EXPECT_EQ(groups[1].name, "md, markdown");
  EXPECT_EQ(groups[1].extensions, (std::vector<std::string>{"md", "markdown"}));
  EXPECT_EQ(groups[2].name, "Café");
  EXPECT_EQ(groups[2].extensions, std::vector<std::string>{"äx"});
}

TEST(association_groups, unusable_text_gives_no_groups) {
  // [configuration text]
  const char *cases[] = {
      "not json",
      "[]",
      R"({"identifier": "x"})",
      R"({"bundle": {}})",
      R"({"bundle": {"fileAssociations": {"ext": ["pdf"]}}})",
      R"({"bundle": {"fileAssociations": [{"ext": ["pdf"]}, {"name": "No ext"}]}})",
      R"({"bundle": {"fileAssociations": [{"ext": "pdf"}]}})",
      R"({"bundle": {"fileAssociations": [{"ext": ["pdf", 3]}]}})",
      R"({"bundle": {"fileAssociations": [{"ext": ["pdf"], "name": 7}]}})",
      R"({"bundle": {"fileAssociations": ["pdf"]}})",
  };
  // One bad entry empties the whole result: a valid pdf entry followed by one without ext still
  // gives no groups.
  for (const char *text : cases)
    EXPECT_TRUE(read_file_associations(text).empty()) << text;
}

TEST(association_groups, prog_ids_keep_ascii_letters_and_digits) {
  // [group name, programmatic identifier]
  std::pair<const char *, const char *> cases[] = {
      {"PDF document", "Quillfern.PDFdocument"},
      {"3D model", "Quillfern.3Dmodel"},
      {"Rich Text document", "Quillfern.RichTextdocument"},
      {"Plain text document", "Quillfern.Plaintextdocument"},
      {"md, markdown", "Quillfern.mdmarkdown"},
      {"Café", "Quillfern.Caf"},
      {"— !", "Quillfern."},
  };
  // Other characters are dropped, not replaced, so "— !" leaves the bare prefix.
  for (auto [name, want] : cases)
    EXPECT_EQ(sanitize_prog_id_name(name), want) << name;
}
