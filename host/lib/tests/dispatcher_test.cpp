/*
 * Sends requests through a dispatcher and checks who answers, how often and on which thread.
 * make_table supplies commands of each run kind, and dispatch turns the callback style into an
 * outcome that can be compared. The first test walks a table of names and bodies; the second
 * replaces the process-wide fatal hook to see which failures are reported as faults and which are
 * merely answers.
 */
#include "lib/dispatcher.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "lib/host_commands.hpp"
#include "shell/fatal.hpp"
#include "shell/task_pool.hpp"

using namespace quillfern;
using shell::json;
using shell::run_kind;

namespace {

// The host-core commands plus stand-ins of each kind.
shell::command_table make_table() {
  shell::command_table table;
  // Without a data folder, set_title_bar_split has a fixed failure text and the tests write no
  // settings file.
  register_host_core_commands(table, std::nullopt);
  table.add("open_terminal", run_kind::inline_call, [](const auto &req) {
    return json(shell::arg<std::string>(req, "path"));
  });
  table.add("read_text", run_kind::blocking, [](const auto &req) {
    return json("read " + shell::arg<std::string>(req, "path"));
  });
  table.add("whats_new", run_kind::task, [](const auto &req) {
    return json(shell::arg<bool>(req, "latest"));
  });
  // A command_error is an expected refusal: its text reaches the caller as it stands and the fatal
  // hook is not called.
  table.add("refused", run_kind::task, [](const auto &) -> json {
    throw shell::command_error("The file is gone.");
  });
  // Other exceptions are faults. Inline, the answer becomes "The command failed: boom"; the
  // blocking variant below answers "A background job failed: no slot".
  table.add("broken", run_kind::inline_call,
            [](const auto &) -> json { throw std::runtime_error("boom"); });
  table.add("broken_job", run_kind::blocking,
            [](const auto &) -> json { throw std::out_of_range("no slot"); });
  return table;
}

struct outcome {
  bool handled = false;
  int calls = 0;
  std::optional<shell::reply> answer;
  // Has a meaning only when answer is set; it stays false if no reply came.
  bool other_thread = false;
};

outcome dispatch(const dispatcher &d, shell::request req) {
  struct shared {
    std::atomic<int> calls{0};
    std::promise<std::pair<shell::reply, std::thread::id>> answered;
  };
  // Shared ownership lets the callback outlive this function: after a timeout a worker may still
  // call it, when locals here would be gone.
  auto s = std::make_shared<shared>();
  outcome out;
  out.handled = d(std::move(req), [s](shell::reply r) {
    // Only the first reply fulfils the promise, because a second set_value would throw. Further
    // calls are still counted, so a double answer shows up as calls being 2.
    if (++s->calls == 1)
      s->answered.set_value({std::move(r), std::this_thread::get_id()});
  });
  if (out.handled) {
    auto f = s->answered.get_future();
    // The wait is bounded so that a lost reply fails the test with "no answer" instead of hanging
    // it.
    if (f.wait_for(std::chrono::seconds(10)) == std::future_status::ready) {
      auto [r, id] = f.get();
      out.answer = std::move(r);
      out.other_thread = id != std::this_thread::get_id();
    }
  }
  // The counter is raised before the promise is set, so once an answer has been received this
  // reads at least 1.
  out.calls = s->calls;
  return out;
}

struct dispatch_case {
  const char *name;
  std::variant<const char *, shell::bytes> body; // JSON text or raw bytes
  bool handled;
  bool ok;
  const char *want; // JSON text of the answer, or the failure text
  bool other_thread;
};

} // namespace

TEST(dispatcher, routes_by_exact_name_and_answers_once) {
  // The leading cases differ from dev_start by an underscore's neighbour in case or by a trailing
  // space, which shows that names are matched without folding or trimming. Among the handled ones,
  // argument failures of read_text still come from another thread, since the arguments are read
  // inside the job.
  const dispatch_case cases[] = {
      // not commands: the shell answers "Command ... not found"
      {"no_such_command", "{}", false, false, "", false},
      {"Dev_start", "{}", false, false, "", false},
      {"DEV_START", "{}", false, false, "", false},
      {"dev_start ", "{}", false, false, "", false},
      {"", "{}", false, false, "", false},
      // inline, on the calling thread
      {"dev_start", "{}", true, true,
       R"({"files":[],"look":null,"background":false,"crash":[],"review":null})",
       false},
      {"report_blocked", R"({"text": "x", "extra": [1, 2]})", true, true,
       "null", false},
      {"open_terminal", "{}", true, false,
       "invalid args `path` for command `open_terminal`: command "
       "open_terminal missing required key path",
       false},
      {"set_title_bar_split", R"({"split": "yes"})", true, false,
       "invalid args `split` for command `set_title_bar_split`: invalid "
       "type: string \"yes\", expected a boolean",
       false},
      {"report_blocked", shell::bytes{'h', 'i'}, true, false,
       "invalid args `text` for command `report_blocked`: command "
       "report_blocked expected a value for key text but the IPC call used a "
       "bytes payload",
       false},
      {"set_title_bar_split", R"({"split": true})", true, false,
       "No folder for the app's data", false},
      {"broken", "{}", true, false, "The command failed: boom", false},
      // tasks and blocking jobs, answered from another thread
      {"read_text", R"({"path": "/tmp/a.txt"})", true, true,
       R"("read /tmp/a.txt")", true},
      {"read_text", "{}", true, false,
       "invalid args `path` for command `read_text`: command read_text "
       "missing required key path",
       true},
      {"whats_new", R"({"version": "0.2.1", "latest": true})", true, true,
       "true", true},
      {"refused", "{}", true, false, "The file is gone.", true},
      {"broken_job", "{}", true, false, "A background job failed: no slot",
       true},
  };
  shell::command_table table = make_table();
  task_pool pool(2);
  // The table and the pool are declared first, so they are destroyed after the dispatcher built on
  // them.
  dispatcher d(table, pool);
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string("name '") + c.name + "'");
    shell::request req;
    req.name = c.name;
    if (const auto *text = std::get_if<const char *>(&c.body))
      req.body = json::parse(*text);
    else
      req.body = std::get<shell::bytes>(c.body);
    outcome got = dispatch(d, std::move(req));
    EXPECT_EQ(got.handled, c.handled);
    // For an unknown name the dispatcher returns false and must leave the callback alone, so the
    // other fields have nothing to compare.
    if (!c.handled) {
      EXPECT_EQ(got.calls, 0);
      continue;
    }
    ASSERT_TRUE(got.answer.has_value()) << "no answer";
    EXPECT_EQ(got.calls, 1);
    EXPECT_EQ(got.other_thread, c.other_thread);
    // Must hold before the texts are compared, since a reply carries either a value or an error.
    ASSERT_EQ(got.answer->ok(), c.ok)
        << (got.answer->ok() ? got.answer->value().dump() : got.answer->error());
    if (c.ok)
      EXPECT_EQ(got.answer->value().dump(), c.want);
    else
      EXPECT_EQ(got.answer->error(), c.want);
  }
}

TEST(dispatcher, unexpected_failures_reach_the_fatal_hook) {
  std::vector<std::string> reports;
  // The hook runs on the calling thread for broken and on a worker for broken_job, so the list
  // needs a lock.
  std::mutex mutex;
  // The hook refers to local variables, so the previous one has to be put back before this test
  // returns.
  auto previous = set_fatal_hook([&](std::string_view t, std::string_view m) {
    std::lock_guard lock(mutex);
    reports.push_back(std::string(t) + ": " + std::string(m));
  });
  shell::command_table table = make_table();
  {
    // The inner scope ends the pool and the dispatcher before the hook is restored and the reports
    // are read without the lock.
    task_pool pool(1);
    dispatcher d(table, pool);
    // Each request is answered before the next is sent, and broken runs inline, which fixes the
    // order of the two reports.
    for (const char *name : {"broken", "broken_job", "refused", "open_terminal"}) {
      shell::request req;
      req.name = name;
      ASSERT_TRUE(dispatch(d, std::move(req)).answer.has_value()) << name;
    }
  }
  set_fatal_hook(previous);
  // Command failures and argument failures are answers, not faults.
  EXPECT_EQ(reports, (std::vector<std::string>{
                         "main: boom", "quillfern-blocking: no slot"}));
}
