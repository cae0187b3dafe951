#include "fatal.hpp"

#include <cstdio>
#include <exception>
#include <mutex>
#include <string>

namespace quillfern {

namespace {

// The first hook: the failure's message on standard error.
void print_failure(std::string_view thread, std::string_view message) {
  std::string line = "thread '" + std::string(thread) + "' failed: " +
                     std::string(message.empty() ? "panic" : message) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

std::mutex g_hook_mutex;
fatal_hook g_hook = print_failure;

} // namespace

fatal_hook set_fatal_hook(fatal_hook hook) {
  std::lock_guard lock(g_hook_mutex);
  std::swap(g_hook, hook);
  return hook;
}

void report_fatal(std::string_view thread, std::string_view message) noexcept {
  try {
    fatal_hook hook;
    {
      // Copied so that a hook may itself report or replace the hook.
      std::lock_guard lock(g_hook_mutex);
      hook = g_hook;
    }
    if (hook)
      hook(thread, message);
  } catch (...) {
    // The hook is the last resort; nothing is left to tell.
  }
}

bool guarded(std::string_view thread,
             const std::function<void()> &body) noexcept {
  try {
    body();
    return true;
  } catch (const std::exception &e) {
    report_fatal(thread, e.what());
  } catch (...) {
    report_fatal(thread, ""); // a failure without a text
  }
  return false;
}

} // namespace quillfern
