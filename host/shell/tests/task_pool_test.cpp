#include "shell/task_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include "shell/fatal.hpp"

using namespace quillfern;
using namespace std::chrono_literals;

namespace {

// Polls `done` until it holds; gives up after a generous bound so that a
// broken pool fails the test instead of hanging it.
template <class F> bool eventually(F done) {
  auto until = std::chrono::steady_clock::now() + 10s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until)
      return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

class gate {
public:
  void open() {
    {
      std::lock_guard lock(m_mutex);
      m_open = true;
    }
    m_cv.notify_all();
  }
  void wait() {
    std::unique_lock lock(m_mutex);
    m_cv.wait(lock, [&] { return m_open; });
  }

private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_open = false;
};

} // namespace

TEST(task_pool, runs_tasks_off_the_calling_thread_on_its_workers) {
  task_pool pool(3);
  std::mutex mutex;
  std::set<std::thread::id> seen;
  std::atomic<int> done{0};
  for (int i = 0; i < 200; ++i)
    pool.spawn([&] {
      {
        std::lock_guard lock(mutex);
        seen.insert(std::this_thread::get_id());
      }
      ++done;
    });
  ASSERT_TRUE(eventually([&] { return done == 200; }));
  std::lock_guard lock(mutex);
  EXPECT_EQ(seen.count(std::this_thread::get_id()), 0u);
  EXPECT_LE(seen.size(), 3u);
}

TEST(task_pool, a_throwing_task_is_reported_and_the_pool_goes_on) {
  std::atomic<int> reports{0};
  auto previous = set_fatal_hook([&](std::string_view thread,
                                     std::string_view message) {
    if (message == "task broke" && !thread.empty())
      ++reports;
  });
  {
    task_pool pool(1);
    std::atomic<bool> after{false}, after_job{false};
    pool.spawn([] { throw std::runtime_error("task broke"); });
    pool.spawn([&] { after = true; });
    pool.spawn_blocking([] { throw std::runtime_error("task broke"); });
    pool.spawn_blocking([&] { after_job = true; });
    EXPECT_TRUE(eventually([&] { return after && after_job; }));
  }
  EXPECT_EQ(reports, 2);
  set_fatal_hook(previous);
}

TEST(task_pool, blocking_threads_are_capped_and_the_rest_wait_their_turn) {
  task_pool pool(1, /* max_blocking */ 2);
  gate release;
  std::atomic<int> started{0}, finished{0};
  for (int i = 0; i < 5; ++i)
    pool.spawn_blocking([&] {
      ++started;
      release.wait();
      ++finished;
    });
  ASSERT_TRUE(eventually([&] { return started == 2; }));
  // Give a wrongly started third thread the chance to show itself.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(started, 2);
  EXPECT_EQ(pool.blocking_threads(), 2u);
  release.open();
  EXPECT_TRUE(eventually([&] { return finished == 5; }));
}

TEST(task_pool, blocking_jobs_do_not_wait_for_busy_workers) {
  task_pool pool(1);
  gate release;
  std::atomic<bool> job_ran{false};
  pool.spawn([&] { release.wait(); });
  pool.spawn_blocking([&] { job_ran = true; });
  EXPECT_TRUE(eventually([&] { return job_ran.load(); }));
  release.open();
}

TEST(task_pool, idle_blocking_threads_end) {
  task_pool pool(1, 512, /* keep_alive */ 20ms);
  std::atomic<bool> ran{false};
  pool.spawn_blocking([&] { ran = true; });
  ASSERT_TRUE(eventually([&] { return ran.load(); }));
  EXPECT_TRUE(eventually([&] { return pool.blocking_threads() == 0; }));
  // A later job starts a fresh thread.
  std::atomic<bool> again{false};
  pool.spawn_blocking([&] { again = true; });
  EXPECT_TRUE(eventually([&] { return again.load(); }));
}

TEST(task_pool, destroying_the_pool_does_not_wait_for_a_stuck_job) {
  auto release = std::make_shared<gate>();
  auto finished = std::make_shared<std::atomic<bool>>(false);
  auto started = std::make_shared<std::atomic<bool>>(false);
  {
    task_pool pool(2);
    pool.spawn_blocking([=] {
      *started = true;
      release->wait();
      *finished = true;
    });
    ASSERT_TRUE(eventually([&] { return started->load(); }));
  }
  // The pool is gone; the job still finishes without harm.
  release->open();
  EXPECT_TRUE(eventually([&] { return finished->load(); }));
}
