#include <cstdlib>

#include "testing/env.hpp"

namespace quillfern::testing {

env_guard::env_guard(std::string name, const std::optional<std::string> &value)
    : m_name(std::move(name)) {
  if (const char *old = std::getenv(m_name.c_str()))
    m_old = old;
  if (value)
    set_env(m_name, *value);
  else
    unset_env(m_name);
}

env_guard::~env_guard() {
  if (m_old)
    set_env(m_name, *m_old);
  else
    unset_env(m_name);
}

} // namespace quillfern::testing
