/*
 * Checks which extensions count as ours and what the settings commands answer, with handlers
 * written into the registry by choose_handler. Each test creates its data_sandbox before it
 * touches the system, so that choices made in one test are not seen by the next. The first two
 * tests call the status functions directly; the last goes through a command table, as a caller of
 * the commands would.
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
using quillfern::testing::flip_case;
using shell::json;


TEST(default_apps_status, ownership_compares_the_handler_with_this_executable) {
  data_sandbox sandbox;
  auto &system = platform::system_default_apps();
  std::string exe = system.executable_text().value();
  choose_handler(system, "qfa", exe);
  // Swapping the case of each letter must still match, so the comparison may not be a plain string
  // equality.
  choose_handler(system, "qfb", flip_case(exe));
  choose_handler(system, "qfc", exe + ".other");
  // The path is 3 + 1100 + 4 = 1107 characters long; it must simply come back as not ours.
  choose_handler(system, "qfd", "C:\\" + std::string(1100, 'x') + ".exe");
  // For an executable /opt/app/x this gives "/opt/app/x\..\x". It is expected not to match, so
  // paths are compared as text and not resolved first.
  choose_handler(system, "qfe", exe + "\\..\\" + exe.substr(exe.find_last_of("/\\") + 1));
  // [extension, ours]: none, same, other letter case, other program, path too
  // long, another form of the same path.
  std::vector<std::string> exts = {"qfnone", "qfa", "qfb", "qfc", "qfd", "qfe"};
  EXPECT_EQ(query_owned_extensions(exts, system),
            (std::vector<bool>{false, true, true, false, false, false}));
}

TEST(default_apps_status, answer_keeps_group_order_and_flags) {
  data_sandbox sandbox;
  auto &system = platform::system_default_apps();
  choose_handler(system, "md", system.executable_text().value());
  std::vector<AssociationGroup> groups = {{"PDF document", {"pdf"}},
                                          {"Markdown document", {"md", "markdown"}}};
  json want = json::parse(R"({"how": "settings", "asksEach": false, "blocked": null,
    "groups": [
      {"name": "PDF document", "types": [{"ext": "pdf", "ours": false}]},
      {"name": "Markdown document", "types": [{"ext": "md", "ours": true},
                                             {"ext": "markdown", "ours": false}]}]})");
  // Comparing the dumped text checks the order of the keys as well as their values.
  EXPECT_EQ(file_types_answer(groups, system).dump(), want.dump());
  EXPECT_EQ(file_types_answer({}, system).dump(),
            R"({"how":"settings","asksEach":false,"blocked":null,"groups":[]})");
}

TEST(default_apps_commands, answers_through_the_command_table) {
  data_sandbox sandbox;
  shell::command_table table;
  register_default_apps_commands(table);
  for (const char *name : {"open_default_settings", "file_types", "make_default"})
    EXPECT_NE(table.find(name)->kind, shell::run_kind::inline_call) << name;

  // [arguments, answer or failure]
  std::pair<const char *, const char *> make_default_cases[] = {
      {R"({"exts": ["PDF"]})", "Windows sets default apps in Settings."},
      {R"({"exts": ["xyz"]})", R"({"done":[],"kept":[],"reason":null})"},
      {R"({"exts": []})", R"({"done":[],"kept":[],"reason":null})"},
      {R"({})", "invalid args `exts` for command `make_default`: command make_default missing required key exts"},
      {R"({"exts": "pdf"})", "invalid args `exts` for command `make_default`: invalid type: string \"pdf\", expected a sequence"},
  };
  // An unsupported extension is dropped, so xyz gets the same empty success as an empty list,
  // while PDF is matched to pdf and gets the failure.
  for (auto [args, want] : make_default_cases) {
    auto answer = quillfern::testing::call(table, "make_default", json::parse(args));
    // Answers are compared as JSON text and failures as their bare message, so one table can hold
    // both.
    EXPECT_EQ(answer ? answer.value().dump() : answer.error(), want) << args;
  }

  auto types = quillfern::testing::call(table, "file_types", json::object());
  ASSERT_TRUE(types);
  EXPECT_EQ(types.value()["groups"].size(), 24u);
  // No handler was chosen in this sandbox, so even the first built-in type is not ours.
  EXPECT_EQ(types.value()["groups"][0]["types"][0].dump(), R"({"ext":"pdf","ours":false})");

  auto opened = quillfern::testing::call(table, "open_default_settings", json::object());
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_TRUE(opened.value().is_null());
  // The identifier is the name of the value and its data is empty, so "" means present; a missing
  // value would give nullopt.
  EXPECT_EQ(platform::system_default_apps().read_string("Software\\Classes\\.pdf\\OpenWithProgids",
                                                        "Quillfern.PDFdocument"),
            "");
}
