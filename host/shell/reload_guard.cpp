#include "reload_guard.hpp"

namespace quillfern::shell {

bool reload_guard::allow(clock::time_point now) {
  while (!m_reloads.empty() && now - m_reloads.front() >= window)
    m_reloads.pop_front();
  if (static_cast<int>(m_reloads.size()) >= max_reloads)
    return false;
  m_reloads.push_back(now);
  return true;
}

} // namespace quillfern::shell
