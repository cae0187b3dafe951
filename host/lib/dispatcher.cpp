/*
 * Turns a request into a reply by running the handler its name has in the command table. The
 * handler's kind decides where it runs: inline before the dispatcher returns, or later on one of
 * the pool's two queues. In both cases run_handler converts exceptions to failure replies, so
 * respond gets an answer whichever way the handler ends.
 */
#include "dispatcher.hpp"

#include <exception>
#include <memory>
#include <string>

#include "shell/fatal.hpp"
#include "shell/task_pool.hpp"

namespace quillfern {

namespace {

using shell::run_kind;

std::string_view thread_name(run_kind kind) {
  switch (kind) {
  case run_kind::task:
    return "quillfern-worker";
  case run_kind::blocking:
    return "quillfern-blocking";
  default:
    return "main";
  }
}

// Failure text for an exception that is not a command's own message.
std::string internal_failure(run_kind kind, std::string_view what) {
  // A blocking job that throws "disk full" answers "A background job failed: disk full"; other
  // kinds get the second prefix.
  std::string text = kind == run_kind::blocking ? "A background job failed: "
                                                : "The command failed: ";
  return text.append(what);
}

// Runs the handler and gives its answer; never throws.
shell::reply run_handler(const shell::command_entry &entry,
                         const shell::request &req) {
  try {
    return shell::reply(entry.fn(req));
  } catch (const shell::command_error &e) {
    // A command's own message goes back unchanged and is not reported as fatal, unlike the two
    // cases below.
    return fail(e.what());
  } catch (const std::exception &e) {
    report_fatal(thread_name(entry.kind), e.what());
    return fail(internal_failure(entry.kind, e.what()));
  } catch (...) {
    report_fatal(thread_name(entry.kind), "");
    return fail(internal_failure(entry.kind, "unknown exception"));
  }
}

} // namespace

dispatcher::dispatcher(const shell::command_table &table, task_pool &pool)
    : m_table(table), m_pool(pool) {}

bool dispatcher::operator()(shell::request req,
                            shell::responder respond) const {
  // Queued jobs keep this pointer, so the entry must stay in place until they have run.
  const shell::command_entry *entry = m_table.find(req.name);
  if (!entry)
    return false;
  if (entry->kind == run_kind::inline_call) {
    respond(run_handler(*entry, req));
    return true;
  }
  // std::function needs copyable captures; the request moves in once.
  auto job = [entry, shared = std::make_shared<shell::request>(std::move(req)),
              respond = std::move(respond)] {
    respond(run_handler(*entry, *shared));
  };
  if (entry->kind == run_kind::task)
    m_pool.spawn(std::move(job));
  else
    m_pool.spawn_blocking(std::move(job));
  return true;
}

} // namespace quillfern
