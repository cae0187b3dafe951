#include "shell/command.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace quillfern::shell;

namespace {

request make(std::string name, const char *body_json) {
  request req;
  req.name = std::move(name);
  req.body = json::parse(body_json);
  return req;
}

// Runs `read` and gives the failure text, or "" when it succeeded.
std::string failure_of(const std::function<void()> &read) {
  try {
    read();
  } catch (const command_error &e) {
    return e.what();
  }
  return "";
}

struct arg_case {
  const char *body;
  const char *kind; // "string", "bool", "list"
  const char *want_error;
};

} // namespace

TEST(command, argument_failures_use_the_bridge_wording) {
  const arg_case cases[] = {
      // valid
      {R"({"v": "a"})", "string", ""},
      {R"({"v": false, "extra": 1})", "bool", ""},
      {R"({"v": ["a", "b"]})", "list", ""},
      {R"({"v": []})", "list", ""},
      // missing: must fail
      {R"({})", "string",
       "invalid args `v` for command `cmd`: command cmd missing required key v"},
      {R"([1])", "bool",
       "invalid args `v` for command `cmd`: command cmd missing required key v"},
      {R"(null)", "list",
       "invalid args `v` for command `cmd`: command cmd missing required key v"},
      // wrong type: must fail
      {R"({"v": "yes"})", "bool",
       "invalid args `v` for command `cmd`: invalid type: string \"yes\", "
       "expected a boolean"},
      {R"({"v": 3})", "string",
       "invalid args `v` for command `cmd`: invalid type: integer `3`, "
       "expected a string"},
      {R"({"v": -2.5})", "string",
       "invalid args `v` for command `cmd`: invalid type: floating point "
       "`-2.5`, expected a string"},
      {R"({"v": null})", "string",
       "invalid args `v` for command `cmd`: invalid type: null, expected a "
       "string"},
      {R"({"v": true})", "list",
       "invalid args `v` for command `cmd`: invalid type: boolean `true`, "
       "expected a sequence"},
      {R"({"v": {"a": 1}})", "list",
       "invalid args `v` for command `cmd`: invalid type: map, expected a "
       "sequence"},
      {R"({"v": ["a", 1]})", "list",
       "invalid args `v` for command `cmd`: invalid type: integer `1`, "
       "expected a string"},
      {R"({"v": [[]]})", "string",
       "invalid args `v` for command `cmd`: invalid type: sequence, expected "
       "a string"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.body);
    request req = make("cmd", c.body);
    std::string kind = c.kind;
    EXPECT_EQ(failure_of([&] {
                if (kind == "string")
                  arg<std::string>(req, "v");
                else if (kind == "bool")
                  arg<bool>(req, "v");
                else
                  arg<std::vector<std::string>>(req, "v");
              }),
              c.want_error);
  }
}

TEST(command, a_bytes_payload_has_no_named_arguments) {
  request req;
  req.name = "save_part";
  req.body = bytes{1, 2, 3};
  EXPECT_EQ(failure_of([&] { arg<std::string>(req, "path"); }),
            "invalid args `path` for command `save_part`: command save_part "
            "expected a value for key path but the IPC call used a bytes "
            "payload");
}

TEST(command, table_finds_exact_names_and_refuses_duplicates) {
  command_table table;
  table.add("dev_start", run_kind::inline_call, [](auto &) { return json(); });
  EXPECT_NE(table.find("dev_start"), nullptr);
  EXPECT_EQ(table.find("Dev_start"), nullptr);
  EXPECT_EQ(table.find("dev_star"), nullptr);
  EXPECT_THROW(table.add("dev_start", run_kind::task, nullptr),
               std::logic_error);
  EXPECT_EQ(table.size(), 1u);
}
