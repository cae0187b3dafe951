#include <gtest/gtest.h>

#include <cctype>

#include "docs/tests/command_call.hpp"
#include "defaults/default_apps_commands.hpp"
#include "defaults/default_apps_status.hpp"
#include "sandbox.hpp"

using namespace quillfern;
using namespace quillfern::defaults;
using quillfern::testing::data_sandbox;
using quillfern::testing::logging_system;
using shell::json;

namespace {

// Makes the system open ".<ext>" with `program`, as a choice in Settings
// would: the extension's class names a class whose open command runs it.
void choose_handler(platform::default_apps_system &system, const std::string &ext,
                    const std::string &program) {
  std::string prog_id = "Chosen." + ext;
  auto dot = system.create_key(platform::current_user, "Software\\Classes\\." + ext);
  ASSERT_TRUE(dot);
  ASSERT_TRUE(system.set_string(dot.value(), "", prog_id));
  system.close_key(dot.value());
  auto command = system.create_key(platform::current_user,
                                   "Software\\Classes\\" + prog_id + "\\shell\\open\\command");
  ASSERT_TRUE(command);
  ASSERT_TRUE(system.set_string(command.value(), "", "\"" + program + "\" \"%1\""));
  system.close_key(command.value());
}

std::string flip_case(std::string s) {
  for (char &c : s)
    c = std::islower(static_cast<unsigned char>(c)) ? char(std::toupper(c)) : char(std::tolower(c));
  return s;
}

} // namespace

TEST(default_apps_status, without_our_own_path_nothing_is_ours) {
  data_sandbox sandbox;
  auto &real = platform::system_default_apps();
  choose_handler(real, "qfa", real.executable_text().value());
  logging_system system(real, /* fail_at */ 0);
  EXPECT_EQ(query_owned_extensions({"qfa"}, system), std::vector<bool>{false});
}

TEST(default_apps_status, requests_keep_supported_extensions) {
  std::vector<AssociationGroup> groups = {{"PDF document", {"pdf"}},
                                          {"Markdown document", {"md", "markdown"}}};
  using list = std::vector<std::string>;
  // [requested, retained]
  std::pair<list, list> cases[] = {
      {{"PDF"}, {"pdf"}},
      {{"xyz"}, {}},
      {{}, {}},
      {{"pdf", "PDF", "md", "pdf"}, {"pdf", "md", "pdf"}},
      {{".pdf", "MarkDown"}, {"markdown"}},
  };
  for (const auto &[requested, want] : cases)
    EXPECT_EQ(supported_requests(requested, groups), want);
  EXPECT_TRUE(supported_requests({"pdf"}, {}).empty());
}

