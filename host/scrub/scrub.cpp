#include "scrub.hpp"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "platform/file_system.hpp"
#include "platform/utf8_text.hpp"

namespace quillfern::scrub {

namespace {

// Decodes the code point at `i` and moves `i` past it; an invalid byte
// counts as one U+FFFD.
char32_t next_char(std::string_view s, std::size_t &i) {
  auto b = static_cast<unsigned char>(s[i]);
  int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || i + static_cast<std::size_t>(len) > s.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (int k = 1; k < len; ++k) {
    auto cont = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if ((cont & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    c = (c << 6) | (cont & 0x3F);
  }
  i += static_cast<std::size_t>(len);
  return c;
}

void append_utf8(std::string &out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Simple (one-to-one) lower case of one code point, for comparing paths
// without regard to letter case.
char32_t fold(char32_t c) {
  if (c < 0x80)
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  static std::mutex mutex;
  static std::unordered_map<char32_t, char32_t> cache;
  std::lock_guard lock(mutex);
  if (auto it = cache.find(c); it != cache.end())
    return it->second;
  std::string one;
  append_utf8(one, c);
  std::string lowered = platform::lower_case(one);
  std::size_t i = 0;
  char32_t out = lowered.empty() ? c : next_char(lowered, i);
  if (i != lowered.size())
    out = c; // a mapping to several characters is not a simple one
  cache.emplace(c, out);
  return out;
}

struct decoded {
  std::vector<char32_t> chars;
  std::vector<std::size_t> offsets; ///< byte offset of each char, plus the end
};

decoded decode_folded(std::string_view s) {
  decoded d;
  std::size_t i = 0;
  while (i < s.size()) {
    d.offsets.push_back(i);
    d.chars.push_back(fold(next_char(s, i)));
  }
  d.offsets.push_back(s.size());
  return d;
}

// Every occurrence of `needle`, left to right and not overlapping, matched
// without regard to letter case.
std::string replace_all_folded(std::string_view text, std::string_view needle,
                               std::string_view placeholder) {
  decoded t = decode_folded(text);
  decoded n = decode_folded(needle);
  const std::size_t tn = t.chars.size(), nn = n.chars.size();
  if (nn == 0 || nn > tn)
    return std::string(text);
  std::string out;
  std::size_t copied = 0; // char index up to which the text is copied
  std::size_t i = 0;
  while (i + nn <= tn) {
    if (std::equal(n.chars.begin(), n.chars.end(), t.chars.begin() + static_cast<std::ptrdiff_t>(i))) {
      out.append(text.substr(t.offsets[copied], t.offsets[i] - t.offsets[copied]));
      out.append(placeholder);
      i += nn;
      copied = i;
    } else {
      ++i;
    }
  }
  out.append(text.substr(t.offsets[copied]));
  return out;
}

bool is_sep(char c) { return c == '\\' || c == '/'; }

struct parsed_path {
  std::size_t prefix_end = 0; ///< bytes of the drive or share prefix
  bool root = false;          ///< a separator right after the prefix
  /// Components as [begin, end) byte spans.
  std::vector<std::pair<std::size_t, std::size_t>> parts;
};

parsed_path parse_path(std::string_view p) {
  parsed_path out;
  std::size_t i = 0;
  auto is_letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (p.size() >= 2 && is_sep(p[0]) && is_sep(p[1])) {
    // Network share "\\server\share": both names belong to the prefix.
    std::size_t j = 2;
    while (j < p.size() && !is_sep(p[j]))
      ++j;
    if (j > 2 && j < p.size()) {
      std::size_t k = j + 1;
      while (k < p.size() && !is_sep(p[k]))
        ++k;
      if (k > j + 1) {
        out.prefix_end = k;
        i = k;
      }
    }
  } else if (p.size() >= 2 && is_letter(p[0]) && p[1] == ':') {
    out.prefix_end = 2;
    i = 2;
  }
  if (i < p.size() && is_sep(p[i])) {
    out.root = true;
    ++i;
  }
  bool first = true;
  while (i < p.size()) {
    while (i < p.size() && is_sep(p[i]))
      ++i;
    std::size_t start = i;
    while (i < p.size() && !is_sep(p[i]))
      ++i;
    if (i == start)
      break;
    std::string_view part = p.substr(start, i - start);
    bool leading_dot = first && out.prefix_end == 0 && !out.root;
    if (part != "." || leading_dot)
      out.parts.emplace_back(start, i);
    first = false;
  }
  return out;
}

std::string home_of_env(const home_values &env) {
  if (env.home)
    return platform::utf8_lossy(*env.home);
  if (env.userprofile)
    return platform::utf8_lossy(*env.userprofile);
  return {};
}

std::size_t char_count(std::string_view s) {
  std::size_t n = 0, i = 0;
  while (i < s.size()) {
    next_char(s, i);
    ++n;
  }
  return n;
}

} // namespace

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t i = begin;
    if (!is_white_space(next_char(text, i)))
      break;
    begin = i;
  }
  std::size_t end = begin;
  std::size_t i = begin;
  while (i < text.size()) {
    char32_t c = next_char(text, i);
    if (!is_white_space(c))
      end = i;
  }
  return text.substr(begin, end - begin);
}

std::string first_chars(std::string_view text, std::size_t count) {
  std::size_t i = 0, n = 0;
  while (i < text.size() && n < count) {
    next_char(text, i);
    ++n;
  }
  return std::string(text.substr(0, i));
}

home_values environment_home() {
  home_values env;
  if (const char *h = std::getenv("HOME"))
    env.home = h;
  if (const char *u = std::getenv("USERPROFILE"))
    env.userprofile = u;
  return env;
}

std::optional<std::string> path_folder(std::string_view path) {
  parsed_path p = parse_path(path);
  if (p.parts.empty())
    return std::nullopt;
  if (p.parts.size() == 1)
    return std::string(path.substr(0, p.prefix_end + (p.root ? 1 : 0)));
  return std::string(path.substr(0, p.parts[p.parts.size() - 2].second));
}

std::optional<std::string> path_file_name(std::string_view path) {
  parsed_path p = parse_path(path);
  if (p.parts.empty())
    return std::nullopt;
  auto [b, e] = p.parts.back();
  std::string_view name = path.substr(b, e - b);
  if (name == ".." || name == ".")
    return std::nullopt;
  return std::string(name);
}

std::string file_stem(std::string_view name) {
  if (name == "..")
    return std::string(name);
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0)
    return std::string(name);
  return std::string(name.substr(0, dot));
}

std::string scrub_path_tokens(std::string_view piece) {
  std::size_t word_end = 0, i = 0;
  while (i < piece.size()) {
    if (!is_white_space(next_char(piece, i)))
      word_end = i;
  }
  std::string_view word = piece.substr(0, word_end);
  auto slashes = std::count_if(word.begin(), word.end(), is_sep);
  if (slashes >= 2 && !piece.starts_with("<"))
    return "<path>" + std::string(piece.substr(word_end));
  return std::string(piece);
}

std::string scrub_personal_data(std::string_view text,
                                const std::vector<std::string> &known_paths,
                                const home_values &env) {
  if (text.empty())
    return {};
  std::vector<std::pair<std::string, std::string_view>> list;
  for (const auto &path : known_paths)
    list.emplace_back(path, "<path>");
  for (const auto &path : known_paths) {
    if (auto folder = path_folder(path); folder && folder->size() >= 2)
      list.emplace_back(*folder, "<folder>");
    if (auto name = path_file_name(path)) {
      list.emplace_back(*name, "<file>");
      std::string stem = file_stem(*name);
      if (char_count(stem) > 3)
        list.emplace_back(stem, "<name>");
    }
  }
  std::string home = home_of_env(env);
  if (env.home || env.userprofile) {
    auto user = path_file_name(home);
    if (user && user->size() > 2) {
      list.emplace_back(home, "<home>");
      list.emplace_back(*user, "<user>");
    }
  }
  std::stable_sort(list.begin(), list.end(), [](const auto &a, const auto &b) {
    return a.first.size() > b.first.size();
  });
  std::string current(text);
  for (const auto &[needle, placeholder] : list) {
    if (!needle.empty())
      current = replace_all_folded(current, needle, placeholder);
  }
  std::string out;
  std::size_t start = 0, i = 0;
  while (i < current.size()) {
    char32_t c = next_char(current, i);
    if (is_white_space(c)) {
      out += scrub_path_tokens(std::string_view(current).substr(start, i - start));
      start = i;
    }
  }
  if (start < current.size())
    out += scrub_path_tokens(std::string_view(current).substr(start));
  return out;
}

std::string scrub_personal_data(std::string_view text,
                                const std::vector<std::string> &known_paths) {
  return scrub_personal_data(text, known_paths, environment_home());
}

std::string clean_error(std::string_view text, std::string_view path) {
  std::string trimmed(trim_white_space(text));
  return first_chars(scrub_personal_data(trimmed, {std::string(path)}), 500);
}

} // namespace quillfern::scrub
