/*
 * Composes the Content-Security-Policy text for one page. page_policy changes a copy of the
 * record's directives, so one record can serve many pages: it first extends script-src with the
 * hashes, then adds the extra origin while joining everything into the header value.
 */
#include "csp.hpp"

#include <algorithm>

namespace quillfern::config {

namespace {

// Compares whole space-separated sources, so a longer source that merely contains the wanted text
// does not count.
bool has_source(std::string_view sources, std::string_view wanted) {
  std::size_t pos = 0;
  while (pos < sources.size()) {
    std::size_t end = sources.find(' ', pos);
    if (end == std::string_view::npos)
      end = sources.size();
    if (sources.substr(pos, end - pos) == wanted)
      return true;
    pos = end + 1;
  }
  return false;
}

void append_source(std::string &sources, std::string_view source) {
  if (!sources.empty())
    sources += ' ';
  sources += source;
}

bool is_exempt(const record &rec, std::string_view directive) {
  return std::find(rec.csp_exempt.begin(), rec.csp_exempt.end(), directive) !=
         rec.csp_exempt.end();
}

} // namespace

std::string page_policy(const record &rec,
                        std::span<const std::string_view> script_hashes,
                        std::string_view extra_origin) {
  auto directives = rec.csp;
  if (!script_hashes.empty() && !is_exempt(rec, "script-src")) {
    auto it = std::find_if(directives.begin(), directives.end(),
                           [](const auto &d) { return d.first == "script-src"; });
    if (it == directives.end()) {
      // Once script-src exists, browsers stop applying default-src to scripts, which is why 'self'
      // is added to the new directive below. Appending may move the vector's storage, so the
      // iterator is taken again.
      directives.emplace_back("script-src", "");
      it = std::prev(directives.end());
    }
    if (!has_source(it->second, "'self'"))
      append_source(it->second, "'self'");
    for (auto hash : script_hashes)
      append_source(it->second, hash);
  }
  std::string text;
  for (auto &[name, sources] : directives) {
    if (!extra_origin.empty() &&
        (name == "img-src" || name == "font-src" || name == "media-src" || name == "connect-src"))
      append_source(sources, extra_origin);
    if (!text.empty())
      text += "; ";
    text += name;
    // A directive without sources is written as its bare name, with no trailing space.
    if (!sources.empty())
      text.append(" ").append(sources);
  }
  return text;
}

} // namespace quillfern::config
