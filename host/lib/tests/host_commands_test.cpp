/*
 * Calls the host-core commands directly, without a dispatcher, and checks their answers and the
 * window.json they read and write. The helper call builds a new table each time, so a setting can
 * pass from one call to the next only through the data folder. Each test works in temporary
 * folders, and a fake shell records the exit request of quit_app.
 */
#include "lib/host_commands.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/path_text.hpp"
#include "platform/tests/temp_dir.hpp"
#include "shell/app_shell.hpp"

using namespace quillfern;
using shell::json;
namespace fs = std::filesystem;

namespace {

class temp_folder {
public:
  const fs::path &path() const { return m_path; }

private:
  // Has to stay above m_path, which is initialised from it: members are built in the order of
  // their declaration.
  quillfern::testing::temp_dir m_dir;
  fs::path m_path{m_dir.path()};
};

// Binary mode keeps line ends as given on Windows too, and the unnamed stream is closed when the
// statement ends.
void write(const fs::path &file, const std::string &text) {
  std::ofstream(file, std::ios::binary) << text;
}

// A file that cannot be opened reads as empty text, so a comparison with expected contents fails
// rather than throwing.
std::string read(const fs::path &file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Calls one command of a fresh table the way the dispatcher does.
shell::reply call(std::optional<fs::path> data_dir, const std::string &name,
                  json args = json::object(), shell::app_shell *app = nullptr) {
  shell::command_table table;
  register_host_core_commands(table, std::move(data_dir));
  const auto *entry = table.find(name);
  EXPECT_NE(entry, nullptr) << name;
  // Every command tested through this helper must be an inline one.
  EXPECT_EQ(entry->kind, shell::run_kind::inline_call) << name;
  shell::request req;
  req.name = name;
  req.body = std::move(args);
  req.shell = app;
  // Turns a command_error into a failed reply, so tests can compare its text. Other exceptions
  // pass through and fail the test.
  try {
    return entry->fn(req);
  } catch (const shell::command_error &e) {
    return fail(e.what());
  }
}

class fake_shell : public shell::app_shell {
public:
  // Empty until request_exit is called, which keeps "never asked" apart from exit code 0.
  std::optional<int> exit_code;
  result<void> create_window(const shell::window_spec &) override { return {}; }
  bool has_window(std::string_view) const override { return false; }
  void emit(std::string_view, const json &) override {}
  bool emit_to(std::string_view, std::string_view, const json &) override {
    return false;
  }
  void request_exit(int code) override { exit_code = code; }
  void post_to_main(std::function<void()>) override {}
};

struct read_case {
  const char *name;
  const char *file; // nullptr: no window.json
  bool want;
};

} // namespace

TEST(host_commands, title_bar_split_reads_window_json_leniently) {
  // Only an object whose split member is the boolean true gives true. The text "true", a stray x
  // after a valid object and an array all give false, and none of them is an error.
  const read_case cases[] = {
      {"no file", nullptr, false},
      {"pretty true", "{\n  \"split\": true\n}", true},
      {"compact false", R"({"split":false})", false},
      {"empty object", "{}", false},
      {"split as text", R"({"split": "true"})", false},
      {"further members", R"({"other": [1], "split": true, "x": null})", true},
      {"text after the value", R"({"split": true} x)", false},
      {"not json", "split=true", false},
      {"an array", "[true]", false},
      {"empty file", "", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so the "no file" case cannot find a window.json left by another.
    temp_folder dir;
    if (c.file)
      write(dir.path() / "window.json", c.file);
    auto got = call(dir.path(), "title_bar_split");
    ASSERT_TRUE(got.ok()) << got.error();
    EXPECT_EQ(got.value(), json(c.want));
  }
  // No data folder, or window.json that is a folder: false as well.
  EXPECT_EQ(call(std::nullopt, "title_bar_split").value(), json(false));
  temp_folder dir;
  fs::create_directory(dir.path() / "window.json");
  EXPECT_EQ(call(dir.path(), "title_bar_split").value(), json(false));
}

TEST(host_commands, set_title_bar_split_writes_the_exact_file) {
  temp_folder dir;
  // The data folder does not exist yet: it is created with its parents.
  fs::path data = dir.path() / "share" / "com.corvalent.quillfern";
  // The order true, false, true covers both a first write and overwriting. The true text has 19
  // bytes and the false text 20, so the last step would show a leftover byte if the file were not
  // cut to its new length.
  struct {
    bool split;
    const char *want_file;
  } steps[] = {
      {true, "{\n  \"split\": true\n}"},
      {false, "{\n  \"split\": false\n}"},
      {true, "{\n  \"split\": true\n}"},
  };
  for (const auto &s : steps) {
    auto set = call(data, "set_title_bar_split", {{"split", s.split}});
    ASSERT_TRUE(set.ok()) << set.error();
    EXPECT_EQ(set.value(), json(nullptr));
    EXPECT_EQ(read(data / "window.json"), s.want_file);
    // Reads the setting back through a new table, so the value must come from the file.
    EXPECT_EQ(call(data, "title_bar_split").value(), json(s.split));
  }
}

TEST(host_commands, set_title_bar_split_failures) {
  temp_folder dir;
  // A plain file where a parent folder is needed makes the creation of plain/app fail.
  write(dir.path() / "plain", "x");
  // A folder already named window.json lets the folder step succeed and makes the write fail.
  fs::create_directories(dir.path() / "taken" / "window.json");
  // Windows texts differ between versions (and Wine): only the code is fixed.
  const bool win = platform::windows_paths;
  struct {
    const char *name;
    std::optional<fs::path> data;
    json args;
    const char *want;
  } cases[] = {
      {"no data folder", std::nullopt, {{"split", true}},
       "No folder for the app's data"},
      {"folder step fails", dir.path() / "plain" / "app", {{"split", true}},
       win ? " (os error 183)" : "Not a directory (os error 20)"},
      {"write fails", dir.path() / "taken", {{"split", true}},
       win ? " (os error 5)" : "Is a directory (os error 21)"},
      {"split as a string", dir.path(), {{"split", "yes"}},
       "invalid args `split` for command `set_title_bar_split`: invalid "
       "type: string \"yes\", expected a boolean"},
      {"split missing", dir.path(), json::object(),
       "invalid args `split` for command `set_title_bar_split`: command "
       "set_title_bar_split missing required key split"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    auto got = call(c.data, "set_title_bar_split", c.args);
    ASSERT_FALSE(got.ok());
    // Only the wants that start with the error number are compared by their ending; the other
    // failure texts are exact on Windows too.
    if (win && std::string_view(c.want).starts_with(" (os error"))
      EXPECT_TRUE(got.error().ends_with(c.want)) << got.error();
    else
      EXPECT_EQ(got.error(), c.want);
  }
  // Argument failures write nothing.
  EXPECT_FALSE(fs::exists(dir.path() / "window.json"));
}

TEST(host_commands, small_commands_answer_their_fixed_values) {
  temp_folder dir;
  EXPECT_EQ(call(dir.path(), "dev_start").value().dump(),
            R"({"files":[],"look":null,"background":false,"crash":[],"review":null})");
  // The extra member more is ignored, whereas leaving out text is an argument failure, as the next
  // check shows.
  EXPECT_EQ(call(dir.path(), "report_blocked",
                 {{"text", "img-src blocked https://x"}, {"more", 1}})
                .value(),
            json(nullptr));
  EXPECT_EQ(call(dir.path(), "report_blocked").error(),
            "invalid args `text` for command `report_blocked`: command "
            "report_blocked missing required key text");
  // report_blocked stores nothing.
  EXPECT_TRUE(fs::is_empty(dir.path()));

  fake_shell app;
  EXPECT_EQ(call(dir.path(), "quit_app", json::object(), &app).value(),
            json(nullptr));
  // The field starts empty, so equality with 0 proves both that quit_app asked for the exit and
  // which code it passed.
  EXPECT_EQ(app.exit_code, 0);
  // Without a shell in the request, quit_app still answers null.
  EXPECT_EQ(call(dir.path(), "quit_app").value(), json(nullptr));
}
