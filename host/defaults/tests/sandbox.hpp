/*
 * Gives tests a private data folder and a system whose calls can be watched or made to fail. A
 * test creates the data_sandbox first, then wraps a system in logging_system, runs the code and
 * inspects the log or reads values back. The wrapper passes calls on to the inner system, except a
 * call it refuses, an overridden executable path and the opening of an address.
 */
#pragma once
// A fresh data folder per test, so that the registry stand-in starts empty,
// and a system that wraps the real one to log calls and fail one of them.

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <optional>
#include <string>
#include <vector>

#include "platform/default_apps_system.hpp"
#include "platform/tests/temp_dir.hpp"
#include "testing/env.hpp"

namespace quillfern::testing {

class data_sandbox {
public:
  data_sandbox()
      : m_dir(), m_env("XDG_DATA_HOME", m_dir.path()) {}
  data_sandbox(const data_sandbox &) = delete;
  data_sandbox &operator=(const data_sandbox &) = delete;
  const std::string &path() const { return m_dir.path(); }

private:
  // Must stay declared before m_env, whose constructor takes its path: members are initialised in
  // declaration order and destroyed in reverse.
  temp_dir m_dir;
  env_guard m_env;
};

/// Logs every call as text and fails the call whose number (from 0, over
/// executable, create and set calls) is `fail_at`.
class logging_system final : public platform::default_apps_system {
public:
  // The default of -1 matches no call, as counting starts at 0 and goes up. The inner system is
  // held by reference and must outlive this object.
  explicit logging_system(platform::default_apps_system &inner,
                          int fail_at = -1)
      : m_inner(inner), m_fail_at(fail_at) {}

  std::vector<std::string> log;
  // Public so that a run without failures can tell how many steps there are to fail.
  int counted = 0;
  // Replaces the path only; the lookup is still counted and can still be made to fail.
  std::optional<std::string> executable_override;
  std::optional<std::string> open_failure;

  result<platform::registry_key> create_key(platform::registry_key parent,
                                            std::string_view path) override {
    std::string line = name_of(parent) + "\\" + std::string(path);
    // Refused before the inner system is asked, so nothing is created and the caller has no key to
    // close.
    if (failing()) {
      log.push_back("failed create " + line);
      return fail("Access is denied. (os error 5)");
    }
    log.push_back("create " + line);
    auto key = m_inner.create_key(parent, path);
    // Names are remembered by key for later log lines; if a closed key's number comes back, the
    // new name replaces the old one.
    if (key)
      m_names[key.value()] = name_of(parent) + "\\" + std::string(path);
    return key;
  }
  result<void> set_string(platform::registry_key key, std::string_view name,
                          std::string_view value) override {
    // Logged before the failure is decided, so a refused set looks like any other, unlike a
    // refused create.
    log.push_back("set " + name_of(key) + " [" + std::string(name) + "]=" +
                  std::string(value));
    if (failing())
      return fail("Access is denied. (os error 5)");
    return m_inner.set_string(key, name, value);
  }
  void close_key(platform::registry_key key) override {
    log.push_back("close " + name_of(key));
    m_inner.close_key(key);
  }
  // Neither logged nor counted, so reading values back in a test does not shift the step numbers.
  std::optional<std::string> read_string(std::string_view path,
                                         std::string_view name) const override {
    return m_inner.read_string(path, name);
  }
  result<std::string> executable_text() const override {
    // The interface makes this const, yet counting must change the object; the cast is valid as
    // long as the object itself was not declared const.
    auto *self = const_cast<logging_system *>(this);
    if (self->failing())
      return fail("The executable cannot be found. (os error 2)");
    if (executable_override)
      return *executable_override;
    return m_inner.executable_text();
  }
  std::optional<std::string>
  handler_executable(std::string_view ext) const override {
    return m_inner.handler_executable(ext);
  }
  void notify_associations_changed() override {
    log.push_back("notify");
    m_inner.notify_associations_changed();
  }
  result<void> open_address(std::string_view address) override {
    // Only logged: a test must not start the system's Settings page.
    log.push_back("open " + std::string(address));
    if (open_failure)
      return fail(*open_failure);
    return {};
  }

private:
  // Counts on each call, past the failure too. With fail_at 0 the first call compares 0 and fails,
  // the next compares 1 and passes, so just one call is refused.
  bool failing() { return counted++ == m_fail_at; }
  std::string name_of(platform::registry_key key) const {
    if (key == platform::current_user)
      return "HKCU";
    auto it = m_names.find(key);
    return it == m_names.end() ? "?" : it->second;
  }

  platform::default_apps_system &m_inner;
  int m_fail_at;
  std::map<platform::registry_key, std::string> m_names;
};

} // namespace quillfern::testing
