#pragma once
// Environment variables for tests, the same call on every system.

#include <optional>
#include <string>

namespace quillfern::testing {

void set_env(const std::string &name, const std::string &value);
void unset_env(const std::string &name);

/// Sets (or, with nullopt, removes) a variable until the end of the scope.
class env_guard {
public:
  env_guard(std::string name, const std::optional<std::string> &value);
  ~env_guard();
  env_guard(const env_guard &) = delete;
  env_guard &operator=(const env_guard &) = delete;

private:
  std::string m_name;
  std::optional<std::string> m_old;
};

} // namespace quillfern::testing
