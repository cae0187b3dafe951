/*
 * Starts the program and runs it to its exit: run_app fills a command table, builds the
 * configuration record, gives the shell its callbacks and turns the outcome into an exit code. The
 * shell passes requests to the dispatcher, which finds them in the table and may queue them on the
 * task pool; telemetry and the updater put their jobs on the same pool. The record must exist
 * before the services and shell options that take values from it. Callbacks refer to locals of
 * run_app, which stay alive because it ends the process instead of returning.
 */
#include "app.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>

#include "config/embedded_assets.hpp"
#include "config/permissions.hpp"
#include "crash/crash.hpp"
#include "crash/window_errors.hpp"
#include "defaults/default_apps_commands.hpp"
#include "dispatcher.hpp"
#include "docs/document_commands.hpp"
#include "host_commands.hpp"
#include "platform/known_folders.hpp"
#include "platform/system.hpp"
#include "scrub/scrub_commands.hpp"
#include "shell/fatal.hpp"
#include "shell/task_pool.hpp"
#include "telemetry/events.hpp"
#include "terminal.hpp"
#include "announcements/announcements.hpp"
#include "support/support.hpp"
#include "update/update_commands.hpp"
#include "whats_new/whats_new.hpp"

namespace quillfern {

namespace {

constexpr std::size_t k_startup_stack = 8u << 20; // 8 MiB

// _Exit runs no destructors or exit handlers and need not flush streams, hence the explicit flush.
[[noreturn]] void die(const std::string &line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  std::_Exit(101);
}

struct startup_job {
  std::optional<config::record> record;
  std::string error;
};

// An exception must not leave a thread's start function, as that would end the process through
// std::terminate. Failures are therefore kept as text in the job, with the record left empty.
void *build_record_thread(void *data) {
  auto *job = static_cast<startup_job *>(data);
  try {
    job->record = config::build_record();
  } catch (const std::exception &e) {
    job->error = e.what();
  } catch (...) {
    job->error = "unknown error";
  }
  return nullptr;
}

/// Builds the record on a thread with an 8 MiB stack and waits for it.
config::record build_record_on_startup_thread() {
  // The job lives in this stack frame while the other thread writes to it; the join below keeps
  // the frame in place and makes the results visible here.
  startup_job job;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, k_startup_stack);
  pthread_t thread;
  int err = pthread_create(&thread, &attr, build_record_thread, &job);
  pthread_attr_destroy(&attr);
  if (err != 0)
    die(std::string("unable to create thread with 8MiB stack: ") + std::strerror(err));
  pthread_setname_np(thread, "quillfern-start");
  pthread_join(thread, nullptr);
  if (!job.record)
    die("failed to create the generated application context: " + job.error);
  return std::move(*job.record);
}

// terminate can also be called with no exception in flight; current_exception is then null and the
// text stays empty. The report gets that empty text, while stderr shows "unknown error".
void on_terminate() {
  std::string what; // a failure without a text
  if (auto ex = std::current_exception()) {
    try {
      std::rethrow_exception(ex);
    } catch (const std::exception &e) {
      what = e.what();
    } catch (...) {
    }
  }
  report_fatal("main", what);
  die("Unrecoverable error: " + (what.empty() ? std::string("unknown error") : what));
}

// Starts at 1 because args[0] is the program, so an empty list or a lone program name gives false.
bool has_arg(const std::vector<std::string> &args, std::string_view flag) {
  for (std::size_t i = 1; i < args.size(); ++i)
    if (args[i] == flag)
      return true;
  return false;
}

} // namespace

int run_app(int argc, char **argv) {
  // Set before anything else so that an exception escaping the start-up steps below is reported
  // too.
  std::set_terminate(on_terminate);
  app_state state;
  state.args = platform::program_arguments(argc, argv);

  shell::command_table table;
  std::optional<std::filesystem::path> data_dir = platform::app_data_folder();
  state.data_dir = data_dir;
  register_host_core_commands(table, data_dir);
  docs::register_document_commands(table);
  defaults::register_default_apps_commands(table);
  register_launch_commands(table, state.opened);
  register_terminal_command(table);
  task_pool pool;
  // The dispatcher keeps a reference to the table, not a copy, so commands registered further down
  // are found as well.
  dispatcher invoke_handler(table, pool);

  state.record = build_record_on_startup_thread();

  // Diagnostics: events leave on blocking threads that nobody waits for.
  telemetry::options stats_options;
  stats_options.data_dir = data_dir;
  stats_options.analytics_host = state.record.values.analytics_eu;
  stats_options.project_key = state.record.values.analytics_key;
  stats_options.app_version = state.record.version;
  stats_options.spawn = [&pool](std::function<void()> job) { pool.spawn_blocking(std::move(job)); };
  telemetry::service stats(stats_options);
  // The step runs when the service calls it, not here; it needs the finished service, so it can't
  // be part of the options.
  stats.set_pending_crash_step([&stats] { crash::send_pending_crash(stats); });
  crash::reported_errors window_errors;
  telemetry::register_telemetry_commands(table, stats);
  crash::register_window_error_command(table, stats, window_errors);
  scrub::register_scrub_commands(table);
  whats_new::register_whats_new_command(table, state.record.values.site_base);
  announcements::register_announcements_command(table, state.record.values.site_base);
  support::register_support_commands(
      table, {state.record.values.site_base, state.record.values.analytics_eu,
              state.record.values.analytics_key});

  shell::shell_options options;
  options.app_name = state.record.product_name;
  options.app_version = state.record.version;
  options.window_icon = state.record.icon;
  options.data_dir = data_dir ? data_dir->string() : std::string();
  options.automation = has_arg(state.args, "--automation");
  options.page_values = {{"siteBase", state.record.values.site_base},
                         {"supportEmail", state.record.values.support_email}};
  options.on_command = [&invoke_handler](shell::request req, shell::responder respond) {
    return invoke_handler(std::move(req), std::move(respond));
  };
  options.on_setup = [&state](shell::app_shell &shell) { return setup_app(shell, state); };
  options.assets = [&state](std::string_view path, std::string_view media_origin) {
    return config::serve_asset(state.record, path, media_origin);
  };
  options.check_platform_command = config::check_platform_command;
  options.url_allowed = config::opener_url_allowed;
  {
    update::options up;
    up.endpoint = state.record.values.update_endpoint;
    up.public_key = state.record.values.update_pubkey;
    up.current_version = state.record.version;
    up.work_dir = data_dir ? *data_dir : std::filesystem::temp_directory_path() / "quillfern";
    // The checks come before the lookup because indexing a non-const JSON object with an absent
    // key would insert it. A "windows" object without "installMode" gives "passive"; without that
    // object, install_mode keeps its default.
    if (state.record.updater.is_object() && state.record.updater.contains("windows") &&
        state.record.updater["windows"].is_object())
      up.install_mode = state.record.updater["windows"].value("installMode", "passive");
    options.updater = update::make_updater_handler(
        std::make_shared<update::service>(up), state.record.version,
        [&pool](std::function<void()> job) { pool.spawn_blocking(std::move(job)); });
  }

  int code = 101;
  try {
    code = shell::run_shell(std::move(options));
  } catch (const std::exception &e) {
    report_fatal("main", e.what());
    std::fprintf(stderr, "%s\n", e.what());
    code = 101;
  }
  // A null argument flushes all open output streams, which _Exit need not do.
  std::fflush(nullptr);
  // Workers may still be inside a slow job; nothing of theirs is awaited.
  std::_Exit(code);
}

} // namespace quillfern
