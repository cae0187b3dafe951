#pragma once
// The asynchronous run time: worker threads for task commands and separate
// threads for blocking jobs.

#include <functional>

namespace quillfern {

class task_pool {
public:
  /// `workers` 0: one per logical processor (at least one).
  explicit task_pool(unsigned workers = 0, unsigned max_blocking = 512);
  ~task_pool();
  task_pool(const task_pool &) = delete;
  task_pool &operator=(const task_pool &) = delete;

  void spawn(std::function<void()> task);
  void spawn_blocking(std::function<void()> job);

private:
  struct impl;
  impl *m_impl;
};

} // namespace quillfern
