/*
 * Checks two rules of the status code: ownership needs a known executable path, and requests are
 * reduced to extensions that the groups support. The first needs the sandbox and a failing system;
 * the second works on plain lists.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "docs/tests/command_call.hpp"
#include "defaults/default_apps_commands.hpp"
#include "defaults/default_apps_status.hpp"
#include "defaults/tests/handler_choice.hpp"
#include "defaults/tests/sandbox.hpp"

using namespace quillfern;
using namespace quillfern::defaults;
using quillfern::testing::data_sandbox;
using quillfern::testing::logging_system;
using quillfern::testing::choose_handler;
using shell::json;


TEST(default_apps_status, without_our_own_path_nothing_is_ours) {
  data_sandbox sandbox;
  auto &real = platform::system_default_apps();
  choose_handler(real, "qfa", real.executable_text().value());
  // The choice above went to the real system and used up no step, so step 0 is the executable
  // lookup itself.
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
  // Requests are lower-cased and only neighbouring repeats merge: pdf, PDF, md, pdf gives pdf, md,
  // pdf. A leading dot makes ".pdf" unknown.
  for (const auto &[requested, want] : cases)
    EXPECT_EQ(supported_requests(requested, groups), want);
  EXPECT_TRUE(supported_requests({"pdf"}, {}).empty());
}

