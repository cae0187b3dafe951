#pragma once
// The asynchronous run time: worker threads for task commands and separate
// threads for blocking jobs.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace quillfern {

class task_pool {
public:
  /// `workers` 0: one per logical processor (at least one). Blocking threads
  /// start on demand, at most `max_blocking`, and end after `keep_alive`
  /// without work.
  explicit task_pool(unsigned workers = 0, unsigned max_blocking = 512,
                     std::chrono::milliseconds keep_alive =
                         std::chrono::seconds(10));
  /// Drops queued work and waits a short while for running work; threads
  /// still busy after that are left to finish on their own.
  ~task_pool();
  task_pool(const task_pool &) = delete;
  task_pool &operator=(const task_pool &) = delete;

  void spawn(std::function<void()> task);
  void spawn_blocking(std::function<void()> job);

  /// Blocking threads alive now, busy or idle.
  std::size_t blocking_threads() const;

private:
  struct state;
  static void run_worker(std::shared_ptr<state> s);
  static void run_blocking(std::shared_ptr<state> s);
  std::shared_ptr<state> m_state;
};

} // namespace quillfern
