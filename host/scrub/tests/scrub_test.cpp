#include "scrub/scrub.hpp"
#include "scrub/scrub_commands.hpp"

#include "testing/env.hpp"
#include <gtest/gtest.h>

#include <cstdlib>

using namespace quillfern;
using scrub::home_values;

namespace {

const home_values demo{std::nullopt, "C:\\Users\\demo"};
const std::string q1 = "C:\\Users\\demo\\Reports\\q1-report.pdf";

struct scrub_case {
  const char *text;
  std::vector<std::string> paths;
  home_values env;
  const char *want;
};

} // namespace

TEST(scrub, personal_data_table) {
  const scrub_case cases[] = {
      {"Could not open C:\\Users\\demo\\Reports\\q1-report.pdf: access denied", {q1}, demo,
       "Could not open <path>: access denied"},
      {"Could not read q1-report.pdf in C:\\Users\\demo\\Reports", {q1}, demo,
       "Could not read <file> in <folder>"},
      {"q1-report is broken; demo said so", {q1}, demo, "<name> is broken; <user> said so"},
      {"failed at C:\\Users\\demo\\Other\\x.pdf and D:\\data\\set\\y.csv, then 1/2 done", {q1},
       demo, "failed at <home>\\Other\\x.pdf and <path> then 1/2 done"},
      // The folder "C:\" is 3 bytes and goes wherever it stands.
      {"open C:\\a.txt or C:\\b.txt", {"C:\\a.txt"}, {}, "open <path> or <folder>b.txt"},
      // A stem of 3 characters stays; the file name goes.
      {"q1 and q1.pdf", {"C:\\x\\q1.pdf"}, {}, "q1 and <file>"},
      // HOME with a 2-byte user name: no home pair, USERPROFILE not consulted.
      {"C:\\Users\\jo\\a.txt and C:\\Users\\demo", {}, {"C:\\Users\\jo", "C:\\Users\\demo"},
       "<path> and <path>"},
      // HOME set but empty is used and yields nothing.
      {"demo was here", {}, {"", "C:\\Users\\demo"}, "demo was here"},
      {"x\tC:\\a\\b  y", {}, {}, "x\t<path>  y"},
      {"see ./a ./b", {}, {}, "see ./a ./b"},
      {"see a/b/", {}, {}, "see <path>"},
      {"and/or 1/2", {}, {}, "and/or 1/2"},
      {"", {q1}, demo, ""},
      {"nothing here", {""}, {}, "nothing here"},
      // Windows paths compare without regard to letter case.
      {"Could not open c:\\users\\DEMO\\reports\\Q1-REPORT.PDF", {q1}, demo,
       "Could not open <path>"},
      {"in C:\\USERS\\Demo now", {}, demo, "in <home> now"},
      {"Ünïcode ÜNÏCODE.txt", {"C:\\f\\ünïcode.txt"}, {}, "<name> <file>"},
      // A path already replaced at its start stays as the first stage left it.
      {"<home>/a/b", {}, {}, "<home>/a/b"},
      // Whitespace beyond ASCII separates words too.
      {"a\u3000C:\\x\\y\u00a0z", {}, {}, "a\u3000<path>\u00a0z"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(scrub::scrub_personal_data(c.text, c.paths, c.env), c.want) << c.text;
}

struct parts_case {
  const char *path;
  std::optional<std::string> folder, name;
};

TEST(scrub, path_parts_follow_windows_rules) {
  const parts_case cases[] = {
      {"C:\\Users\\demo\\a.pdf", "C:\\Users\\demo", "a.pdf"},
      {"C:\\a.pdf", "C:\\", "a.pdf"},
      {"a.pdf", "", "a.pdf"},
      {"C:\\Users\\demo\\", "C:\\Users", "demo"},
      {"C:\\", std::nullopt, std::nullopt},
      {"C:", std::nullopt, std::nullopt},
      {"/", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"C:\\x\\..", "C:\\x", std::nullopt},
      {"C:/x/./y.txt", "C:/x", "y.txt"},
      {"\\\\server\\share\\a.txt", "\\\\server\\share\\", "a.txt"},
      {"./a.txt", ".", "a.txt"},
      {"/home/demo//a.txt", "/home/demo", "a.txt"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(scrub::path_folder(c.path), c.folder) << c.path;
    EXPECT_EQ(scrub::path_file_name(c.path), c.name) << c.path;
  }
  EXPECT_EQ(scrub::file_stem("q1.tar.gz"), "q1.tar");
  EXPECT_EQ(scrub::file_stem(".profile"), ".profile");
  EXPECT_EQ(scrub::file_stem(".."), "..");
  EXPECT_EQ(scrub::file_stem("plain"), "plain");
}

TEST(scrub, path_tokens) {
  EXPECT_EQ(scrub::scrub_path_tokens("D:\\data\\set\\y.csv, "), "<path> ");
  EXPECT_EQ(scrub::scrub_path_tokens("<home>\\Other\\x.pdf"), "<home>\\Other\\x.pdf");
  EXPECT_EQ(scrub::scrub_path_tokens("1/2\n"), "1/2\n");
  EXPECT_EQ(scrub::scrub_path_tokens("a\\b/c\r\n"), "<path>\r\n");
}

TEST(scrub, reads_home_from_the_environment) {
  quillfern::testing::env_guard home("HOME", "/home/quillfern-tester");
  EXPECT_EQ(scrub::scrub_personal_data("at /home/quillfern-tester/x by quillfern-tester"),
            "at <home>/x by <user>");
}

TEST(scrub, clean_error_trims_scrubs_and_cuts) {
  std::string long_text = "  \n" + std::string(600, 'a') + " \n";
  EXPECT_EQ(scrub::clean_error(long_text, ""), std::string(500, 'a'));
  EXPECT_EQ(scrub::clean_error("\n Could not read C:\\d\\secret.pdf \t", "C:\\d\\secret.pdf"),
            "Could not read <path>");
  std::string wide(600, 'x');
  wide.replace(0, 2, "\xC3\xA9"); // one two-byte character counts once
  EXPECT_EQ(scrub::clean_error(wide, "").size(), 501u);
}

TEST(scrub, clean_error_command_checks_its_arguments) {
  shell::command_table table;
  scrub::register_scrub_commands(table);
  const auto *entry = table.find("clean_error");
  ASSERT_NE(entry, nullptr);
  shell::request req;
  req.name = "clean_error";
  req.body = shell::json{{"text", " boom "}, {"path", "C:\\a\\b.txt"}};
  EXPECT_EQ(entry->fn(req), "boom");
  req.body = shell::json{{"text", "boom"}};
  try {
    entry->fn(req);
    FAIL() << "no error";
  } catch (const shell::command_error &e) {
    EXPECT_EQ(std::string(e.what()),
              "invalid args `path` for command `clean_error`: command clean_error missing "
              "required key path");
  }
}
