#pragma once
// A back end's open windows, each entry named by its `label`.

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "result.hpp"

namespace quillfern::shell {

template <class Entry> class window_list {
public:
  using entries = std::vector<std::unique_ptr<Entry>>;

  /// The window with this label, or null.
  Entry *find(std::string_view label) const {
    return find_if([&](const Entry &e) { return e.label == label; });
  }
  template <class Pred> Entry *find_if(Pred pred) const {
    for (const auto &e : m_entries)
      if (pred(*e))
        return e.get();
    return nullptr;
  }
  /// The window with this label, or the platform commands' failure text.
  result<Entry *> need(std::string_view label) const {
    if (Entry *e = find(label))
      return e;
    return fail("Window " + std::string(label) + " not found");
  }

  Entry &add(std::unique_ptr<Entry> entry) {
    m_entries.push_back(std::move(entry));
    return *m_entries.back();
  }
  /// Takes out the first window `pred` accepts; null when none does.
  template <class Pred> std::unique_ptr<Entry> take_if(Pred pred) {
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [&](const auto &e) { return pred(*e); });
    if (it == m_entries.end())
      return nullptr;
    std::unique_ptr<Entry> out = std::move(*it);
    m_entries.erase(it);
    return out;
  }

  bool empty() const { return m_entries.empty(); }
  Entry &front() const { return *m_entries.front(); }
  Entry &back() const { return *m_entries.back(); }
  typename entries::const_iterator begin() const { return m_entries.begin(); }
  typename entries::const_iterator end() const { return m_entries.end(); }

private:
  entries m_entries;
};

} // namespace quillfern::shell
