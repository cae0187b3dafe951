#include "task_pool.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "fatal.hpp"

namespace quillfern {

namespace {
// How long the destructor waits for running work before leaving it be.
constexpr auto shutdown_grace = std::chrono::seconds(2);
} // namespace

// Shared with every thread, so a thread that outlives the pool still has it.
struct task_pool::state {
  std::mutex mutex;
  std::condition_variable task_ready;
  std::condition_variable job_ready;
  std::condition_variable thread_ended;
  std::deque<std::function<void()>> tasks;
  std::deque<std::function<void()>> jobs;
  bool stopping = false;
  unsigned live = 0;
  unsigned blocking = 0;
  unsigned blocking_idle = 0;
  unsigned max_blocking = 0;
  std::chrono::milliseconds keep_alive{};

  void thread_done(std::unique_lock<std::mutex> &lock) {
    --live;
    lock.unlock();
    thread_ended.notify_all();
  }
};

void task_pool::run_worker(std::shared_ptr<state> s) {
  guarded("quillfern-worker", [&] {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock lock(s->mutex);
        s->task_ready.wait(lock,
                           [&] { return s->stopping || !s->tasks.empty(); });
        if (s->stopping)
          break;
        task = std::move(s->tasks.front());
        s->tasks.pop_front();
      }
      guarded("quillfern-worker", task);
    }
  });
  std::unique_lock lock(s->mutex);
  s->thread_done(lock);
}

void task_pool::run_blocking(std::shared_ptr<state> s) {
  guarded("quillfern-blocking", [&] {
    std::unique_lock lock(s->mutex);
    for (;;) {
      if (s->jobs.empty() && !s->stopping) {
        ++s->blocking_idle;
        bool woken = s->job_ready.wait_for(lock, s->keep_alive, [&] {
          return s->stopping || !s->jobs.empty();
        });
        --s->blocking_idle;
        if (!woken)
          return;
      }
      if (s->stopping)
        return;
      auto job = std::move(s->jobs.front());
      s->jobs.pop_front();
      lock.unlock();
      guarded("quillfern-blocking", job);
      job = nullptr; // captures go before the lock is taken again
      lock.lock();
    }
  });
  std::unique_lock lock(s->mutex);
  --s->blocking;
  s->thread_done(lock);
}

task_pool::task_pool(unsigned workers, unsigned max_blocking,
                     std::chrono::milliseconds keep_alive)
    : m_state(std::make_shared<state>()) {
  if (workers == 0)
    workers = std::max(1u, std::thread::hardware_concurrency());
  m_state->max_blocking = std::max(1u, max_blocking);
  m_state->keep_alive = keep_alive;
  for (unsigned i = 0; i < workers; ++i) {
    {
      std::lock_guard lock(m_state->mutex);
      ++m_state->live;
    }
    std::thread(run_worker, m_state).detach();
  }
}

task_pool::~task_pool() {
  std::deque<std::function<void()>> dropped_tasks, dropped_jobs;
  std::unique_lock lock(m_state->mutex);
  m_state->stopping = true;
  dropped_tasks.swap(m_state->tasks);
  dropped_jobs.swap(m_state->jobs);
  m_state->task_ready.notify_all();
  m_state->job_ready.notify_all();
  m_state->thread_ended.wait_for(lock, shutdown_grace,
                                 [&] { return m_state->live == 0; });
  lock.unlock();
  // dropped work is destroyed here, outside the lock
}

void task_pool::spawn(std::function<void()> task) {
  {
    std::lock_guard lock(m_state->mutex);
    if (m_state->stopping)
      return;
    m_state->tasks.push_back(std::move(task));
  }
  m_state->task_ready.notify_one();
}

void task_pool::spawn_blocking(std::function<void()> job) {
  std::unique_lock lock(m_state->mutex);
  if (m_state->stopping)
    return;
  m_state->jobs.push_back(std::move(job));
  bool need_thread = m_state->jobs.size() > m_state->blocking_idle &&
                     m_state->blocking < m_state->max_blocking;
  if (!need_thread) {
    lock.unlock();
    m_state->job_ready.notify_one();
    return;
  }
  ++m_state->blocking;
  ++m_state->live;
  lock.unlock();
  try {
    std::thread(run_blocking, m_state).detach();
  } catch (const std::system_error &e) {
    // The job stays queued for a thread that frees up.
    lock.lock();
    --m_state->blocking;
    m_state->thread_done(lock);
    report_fatal("quillfern-blocking",
                 std::string("cannot start a blocking thread: ") + e.what());
  }
}

std::size_t task_pool::blocking_threads() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->blocking;
}

} // namespace quillfern
