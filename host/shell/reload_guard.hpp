#pragma once
// Decides whether a window whose page process ended may load its page again:
// a few reloads within a minute are fine, more means the page keeps dying.

#include <chrono>
#include <deque>
#include <string>

namespace quillfern::shell {

class reload_guard {
public:
  using clock = std::chrono::steady_clock;

  static constexpr int max_reloads = 3;
  static constexpr std::chrono::seconds window{60};

  /// Records a reload at `now` and answers true, or answers false when
  /// `max_reloads` already happened within the last minute.
  bool allow(clock::time_point now);

private:
  std::deque<clock::time_point> m_reloads;
};

} // namespace quillfern::shell

namespace quillfern::shell {

/// Shown instead of the interface once a window's page keeps dying; loaded
/// as about:blank, so no page script of ours runs in it. Its Reload link
/// goes to `page_uri`.
std::string stopped_page_html(const std::string &page_uri);

} // namespace quillfern::shell
