#include "utf8_text.hpp"

namespace quillfern::platform {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// Length of the well-formed sequence at `i`, or 0; `*valid_prefix` gets the
// number of bytes that could still begin one (the maximal subpart).
std::size_t sequence_at(std::string_view s, std::size_t i,
                        std::size_t *valid_prefix) {
  auto b = static_cast<unsigned char>(s[i]);
  *valid_prefix = 1;
  if (b < 0x80)
    return 1;
  std::size_t len = 0;
  unsigned char lo = 0x80, hi = 0xBF; // range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
    if (b == 0xE0)
      lo = 0xA0;
    else if (b == 0xED)
      hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
    if (b == 0xF0)
      lo = 0x90;
    else if (b == 0xF4)
      hi = 0x8F;
  } else {
    return 0;
  }
  std::size_t j = 1;
  for (; j < len && i + j < s.size(); ++j) {
    auto c = static_cast<unsigned char>(s[i + j]);
    unsigned char min = j == 1 ? lo : 0x80, max = j == 1 ? hi : 0xBF;
    if (c < min || c > max)
      break;
  }
  *valid_prefix = j;
  return j == len ? len : 0;
}

} // namespace

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t prefix = 0;
    std::size_t len = sequence_at(bytes, i, &prefix);
    if (len) {
      out.append(bytes.substr(i, len));
      i += len;
    } else {
      out.append(replacement);
      i += prefix;
    }
  }
  return out;
}

bool is_valid_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t prefix = 0;
    std::size_t len = sequence_at(bytes, i, &prefix);
    if (!len)
      return false;
    i += len;
  }
  return true;
}

} // namespace quillfern::platform
