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

namespace quillfern::shell {

std::string stopped_page_html(const std::string &page_uri) {
  return "<!doctype html><meta charset=\"utf-8\"><title>Quillfern</title>"
         "<style>body{font:15px system-ui,sans-serif;margin:0;display:grid;"
         "place-items:center;height:100vh;color:#222;background:#f6f6f6}"
         "main{max-width:28em;text-align:center}a{display:inline-block;"
         "margin-top:1em;padding:.5em 1.2em;border-radius:6px;background:#2563eb;"
         "color:#fff;text-decoration:none}</style><main>"
         "<h1 style=\"font-size:1.3em\">This window stopped working</h1>"
         "<p>Its page ended several times in a row, so it was not loaded again."
         "</p><a id=\"reload\" href=\"" +
         page_uri + "\">Reload</a></main>";
}

} // namespace quillfern::shell
