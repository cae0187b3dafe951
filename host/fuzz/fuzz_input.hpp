#pragma once
// Pieces shared by the fuzz targets: the input as text, split into fields,
// and a check that stops the run with a message.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace quillfern::fuzz {

inline std::string_view as_text(const std::uint8_t *data, std::size_t size) {
  return {reinterpret_cast<const char *>(data), size};
}

/// The input cut at NUL bytes into at most `count` fields; the last field
/// keeps any further NULs. Missing fields are empty.
inline std::vector<std::string_view> fields(std::string_view text, std::size_t count) {
  std::vector<std::string_view> out;
  while (out.size() + 1 < count) {
    std::size_t nul = text.find('\0');
    if (nul == std::string_view::npos)
      break;
    out.push_back(text.substr(0, nul));
    text.remove_prefix(nul + 1);
  }
  out.push_back(text);
  out.resize(count);
  return out;
}

/// A broken property: the run stops here and the input is kept.
#define QF_FUZZ_CHECK(condition, what)                                         \
  do {                                                                         \
    if (!(condition)) {                                                        \
      std::fprintf(stderr, "fuzz check failed: %s (%s)\n", what, #condition);  \
      std::abort();                                                            \
    }                                                                          \
  } while (0)

} // namespace quillfern::fuzz
