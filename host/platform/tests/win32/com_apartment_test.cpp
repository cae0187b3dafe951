// Shell calls set up apartment-threaded COM on their own thread (pool threads
// have none) and leave the thread's COM as they found it.

#include "platform/win32/com_apartment.hpp"

#include <gtest/gtest.h>
#include <objbase.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/default_apps_system.hpp"

namespace quillfern::platform {
namespace {

using win32::com_apartment;

struct probe_record {
  HRESULT status;
  HRESULT query;
  APTTYPE type;
};
std::mutex g_mutex;
std::vector<probe_record> g_seen;

void probe(HRESULT status) {
  APTTYPE type{};
  APTTYPEQUALIFIER qualifier{};
  HRESULT query = ::CoGetApartmentType(&type, &qualifier);
  std::lock_guard lock(g_mutex);
  g_seen.push_back({status, query, type});
}

struct probe_guard {
  probe_guard() {
    g_seen.clear();
    com_apartment::set_probe(&probe);
  }
  ~probe_guard() { com_apartment::set_probe(nullptr); }
};

// A program every Windows (and Wine) has, that ends by itself.
std::string small_system_program() {
  wchar_t dir[MAX_PATH];
  UINT n = ::GetSystemDirectoryW(dir, MAX_PATH);
  std::wstring path = std::wstring(dir, n) + L"\\hostname.exe";
  std::string out;
  for (wchar_t c : path)
    out += static_cast<char>(c); // ASCII on every system
  return out;
}

// The first apartment-threaded thread of a process is its main one.
bool apartment_threaded(APTTYPE type) {
  return type == APTTYPE_STA || type == APTTYPE_MAINSTA;
}

struct shell_call {
  const char *name;
  std::function<bool()> call;
};

std::vector<shell_call> shell_calls() {
  return {
      {"open_address",
       [] { return system_default_apps().open_address(small_system_program()).ok(); }},
      {"handler_executable",
       [] { return system_default_apps().handler_executable("txt").has_value(); }},
      {"notify_associations_changed",
       [] {
         system_default_apps().notify_associations_changed();
         return true;
       }},
  };
}

// After the call: what CoGetApartmentType says on the same thread.
struct thread_result {
  bool ok = false;
  HRESULT after = E_FAIL;
  APTTYPE after_type{};
};

thread_result run_on_fresh_thread(const std::function<bool()> &call, bool multithreaded_first) {
  thread_result r;
  std::thread([&] {
    if (multithreaded_first)
      ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    r.ok = call();
    APTTYPEQUALIFIER qualifier{};
    r.after = ::CoGetApartmentType(&r.after_type, &qualifier);
    if (multithreaded_first)
      ::CoUninitialize();
  }).join();
  return r;
}

TEST(com_apartment_win32, shell_calls_run_apartment_threaded_on_a_fresh_thread) {
  probe_guard guard;
  for (const auto &c : shell_calls()) {
    SCOPED_TRACE(c.name);
    g_seen.clear();
    thread_result r = run_on_fresh_thread(c.call, false);
    EXPECT_TRUE(r.ok);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].status, S_OK);
    EXPECT_EQ(g_seen[0].query, S_OK);
    EXPECT_TRUE(apartment_threaded(g_seen[0].type)) << g_seen[0].type;
    // Balanced: the thread has no COM again afterwards.
    EXPECT_EQ(r.after, CO_E_NOTINITIALIZED);
  }
}

TEST(com_apartment_win32, a_multithreaded_caller_keeps_its_apartment) {
  probe_guard guard;
  for (const auto &c : shell_calls()) {
    SCOPED_TRACE(c.name);
    g_seen.clear();
    thread_result r = run_on_fresh_thread(c.call, true);
    EXPECT_TRUE(r.ok);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].status, RPC_E_CHANGED_MODE);
    EXPECT_EQ(g_seen[0].type, APTTYPE_MTA);
    EXPECT_EQ(r.after, S_OK);
    EXPECT_EQ(r.after_type, APTTYPE_MTA);
  }
}

TEST(com_apartment_win32, an_apartment_threaded_caller_is_counted_once_more) {
  thread_result r;
  HRESULT inner = E_FAIL;
  std::thread([&] {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
      com_apartment com;
      inner = com.status();
    }
    APTTYPEQUALIFIER qualifier{};
    r.after = ::CoGetApartmentType(&r.after_type, &qualifier);
    ::CoUninitialize();
  }).join();
  EXPECT_EQ(inner, S_FALSE);
  EXPECT_EQ(r.after, S_OK);
  EXPECT_TRUE(apartment_threaded(r.after_type)) << r.after_type;
}

} // namespace
} // namespace quillfern::platform
