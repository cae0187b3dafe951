/*
 * Turns a percent-encoded header value into a name, and any name into one that can be used for a
 * single file. The two steps are separate: decoding can bring in separators or control characters,
 * so clean_part_name has to work on decoded text.
 */
#include "part_names.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/utf8_text.hpp"
#include "shell/asset_protocol.hpp"

namespace quillfern::docs {

namespace {

struct code_point {
  char32_t value;
  // Points into the text that was split, so that text must outlive the code points.
  std::string_view bytes;
};

// Splits valid UTF-8 into code points.
std::vector<code_point> code_points(std::string_view s) {
  std::vector<code_point> out;
  std::size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    len = std::min(len, s.size() - i);
    // Keeps the payload bits of the lead byte. For é, C3 A9: the length is 2, C3 & 1F is 3, and 3
    // << 6 | 29 gives E9.
    char32_t v = len == 1 ? b : b & (0xFF >> (len + 1));
    for (std::size_t j = 1; j < len; ++j)
      v = (v << 6) | (static_cast<unsigned char>(s[i + j]) & 0x3F);
    out.push_back({v, s.substr(i, len)});
    i += len;
  }
  return out;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 ||
         c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
         c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool is_removed(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) ||
         std::u32string_view(U"<>:\"|?*").find(c) != std::u32string_view::npos;
}

char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

// CON, NUL, COM1, "nul.txt", "Aux .log": names that open a device instead of
// a file on Windows, whatever the extension.
bool is_device_name(std::string_view name) {
  std::string_view base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ')
    base.remove_suffix(1);
  std::string upper;
  for (char c : base)
    upper += ascii_upper(c);
  static constexpr std::array fixed = {"CON", "PRN",    "AUX",
                                       "NUL", "CONIN$", "CONOUT$"};
  if (std::find(fixed.begin(), fixed.end(), upper) != fixed.end())
    return true;
  if (upper.size() < 4 ||
      (upper.rfind("COM", 0) != 0 && upper.rfind("LPT", 0) != 0))
    return false;
  // Exactly one digit may follow, so COM1 is a device name but COM10 is not.
  std::string_view digit = std::string_view(upper).substr(3);
  return (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') ||
         digit == "\xC2\xB9" || digit == "\xC2\xB2" || digit == "\xC2\xB3";
}

} // namespace

std::string decode_percent(std::string_view text) {
  return platform::utf8_lossy(shell::percent_decode(text));
}

std::string part_name_from_header(const std::string *value) {
  if (!value)
    return {};
  // Raw bytes outside printable ASCII, tab excepted, reject the whole value; other characters must
  // arrive percent-encoded, as %C3%A9 for é.
  for (char c : *value) {
    auto b = static_cast<unsigned char>(c);
    if ((b < 32 || b > 126) && c != '\t')
      return {};
  }
  return decode_percent(*value);
}

std::string clean_part_name(std::string_view name) {
  std::size_t cut = name.find_last_of("/\\");
  if (cut != std::string_view::npos)
    name = name.substr(cut + 1);
  std::string valid = platform::utf8_lossy(name);
  std::vector<code_point> points = code_points(valid);
  auto first =
      std::find_if(points.begin(), points.end(), [](const code_point &p) {
        return !is_white_space(p.value);
      });
  // base() of the reverse iterator points one past the last code point to keep. If all are white
  // space, first is the end and last the beginning, so the loop below needs < and not != to run
  // zero times.
  auto last =
      std::find_if(points.rbegin(), points.rend(), [](const code_point &p) {
        return !is_white_space(p.value);
      }).base();
  std::string out;
  for (auto it = first; it < last; ++it) {
    if (!is_removed(it->value))
      out.append(it->bytes);
  }
  // Also true for an empty string, so "..", "a/" and a blank name all become "file".
  if (out.find_first_not_of('.') == std::string::npos)
    return "file";
  // Checked after the removal, which can itself form such a name: "CO?N" becomes CON and then
  // _CON.
  if (is_device_name(out))
    out = "_" + out;
  return out;
}

} // namespace quillfern::docs
