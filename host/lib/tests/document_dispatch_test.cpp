// Document, launch and terminal commands as the dispatcher runs them.
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <thread>

#include "docs/document_commands.hpp"
#include "lib/dispatcher.hpp"
#include "lib/launch_files.hpp"
#include "lib/terminal.hpp"
#include "platform/path_text.hpp"
#include "platform/tests/temp_dir.hpp"
#include "shell/task_pool.hpp"

namespace quillfern {
namespace {

using shell::json;

// The outcome of one request: handled tells whether the name was known, and reply stays empty when
// no answer came in time.
struct answered {
  bool handled = false;
  std::optional<shell::reply> reply;
  bool other_thread = false;
};

answered dispatch(const dispatcher &d, shell::request req) {
  // The callback shares the promise, so a reply that arrives after the wait has given up still
  // finds it alive.
  auto promise = std::make_shared<
      std::promise<std::pair<shell::reply, std::thread::id>>>();
  answered out;
  out.handled = d(std::move(req), [promise](shell::reply r) {
    // Accepts one reply only; a second call would make set_value throw.
    promise->set_value({std::move(r), std::this_thread::get_id()});
  });
  if (!out.handled)
    return out;
  auto f = promise->get_future();
  if (f.wait_for(std::chrono::seconds(20)) == std::future_status::ready) {
    auto [r, id] = f.get();
    out.reply = std::move(r);
    // Compares the thread that ran the callback with the one that sent the request, which
    // separates pool work from inline commands.
    out.other_thread = id != std::this_thread::get_id();
  }
  return out;
}

struct route_case {
  std::string name;
  std::variant<json, shell::bytes> body;
  std::map<std::string, std::string> headers;
  bool ok;
  std::string want; // failure text, or the answer's JSON text ("" : any)
  bool other_thread;
};

// The last column carries the point of the test: read_text, stat_document and save_part answer
// from another thread, even when they fail on their arguments, while document_modified,
// take_opened_files and open_terminal answer on the calling one.
TEST(document_dispatch, file_work_never_runs_on_the_calling_thread) {
  quillfern::testing::temp_dir dir;
  // The file starts with the UTF-8 byte order mark, EF BB BF. The first case expects just "text",
  // so read_text has to drop the mark.
  const std::string file = dir.write("a.txt", "\xEF\xBB\xBFtext");
  shell::command_table table;
  // Nothing is ever appended here, so take_opened_files answers with an empty array.
  opened_files opened;
  docs::register_document_commands(table);
  register_launch_commands(table, opened);
  register_terminal_command(table);
  task_pool pool(2);
  dispatcher d(table, pool);

  // The successful save_part has an empty want because its answer is a path. The file at that path
  // is read back and must hold the single byte p that was sent as the body.
  const route_case cases[] = {
      {"read_text", json{{"path", file}}, {}, true, "\"text\"", true},
      {"read_text",
       json::object(),
       {},
       false,
       "invalid args `path` for command `read_text`: command read_text "
       "missing required key path",
       true},
      {"stat_document",
       json{{"path", dir / "gone"}},
       {},
       false,
       "Could not open the file. No such file or directory (os error 2)",
       true},
      {"save_part",
       json{{"x", 1}},
       {},
       false,
       "The file's bytes are missing.",
       true},
      {"save_part", shell::bytes{'p'}, {{"x-name", "p%2Etxt"}}, true, "", true},
      {"document_modified",
       json{{"path", dir / "gone"}},
       {},
       true,
       "null",
       false},
      {"take_opened_files", json::object(), {}, true, "[]", false},
      {"open_terminal",
       json{{"path", "a.txt"}},
       {},
       false,
       "This is not a full path.",
       false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    shell::request req;
    req.name = c.name;
    req.body = c.body;
    req.headers = c.headers;
    answered a = dispatch(d, std::move(req));
    ASSERT_TRUE(a.handled);
    ASSERT_TRUE(a.reply.has_value());
    EXPECT_EQ(a.other_thread, c.other_thread);
    ASSERT_EQ(a.reply->ok(), c.ok) << (a.reply->ok() ? "" : a.reply->error());
    // On Windows only the opening words and the error number are compared; failure texts without
    // an error number are still matched exactly.
    if (!c.ok && platform::windows_paths && c.want.ends_with(" (os error 2)")) {
      // Windows' own description differs between versions (and Wine).
      EXPECT_TRUE(a.reply->error().starts_with("Could not open the file. ")) << a.reply->error();
      EXPECT_TRUE(a.reply->error().ends_with(" (os error 2)")) << a.reply->error();
    } else if (!c.ok)
      EXPECT_EQ(a.reply->error(), c.want);
    else if (!c.want.empty())
      EXPECT_EQ(a.reply->value().dump(), c.want);
    else
      EXPECT_EQ(
          quillfern::testing::read_all(a.reply->value().get<std::string>()),
          "p");
  }
  // Command names are case-sensitive: the capitals make this an unknown name, so dispatch returns
  // without waiting.
  shell::request wrong_case;
  wrong_case.name = "Take_Opened_Files";
  EXPECT_FALSE(dispatch(d, std::move(wrong_case)).handled);
}

} // namespace
} // namespace quillfern
