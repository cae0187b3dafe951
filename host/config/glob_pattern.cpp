/*
 * Matches text against shell-style patterns in two stages. compile turns the pattern into a list
 * of tokens, and matches walks tokens and text side by side, asking accepts about single
 * characters and handling "*" runs itself.
 */
#include "glob_pattern.hpp"

namespace quillfern::config {

bool glob_pattern::token::accepts(char x) const {
  switch (kind) {
  case literal:
    return x == c;
  case any_one:
    return true;
  case char_class: {
    bool in = false;
    for (auto [lo, hi] : ranges)
      in = in || (x >= lo && x <= hi);
    // Negation flips the result: for "[!a-z]" and 'q', in and negated are both true, so the
    // character is refused.
    return in != negated;
  }
  // A run token accepts no single character; matches tests for it before calling this.
  default:
    return false;
  }
}

result<glob_pattern> glob_pattern::compile(std::string_view text) {
  glob_pattern p;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    token t;
    if (c == '*') {
      // "**" means the same as "*" here: nothing is special about "/".
      if (!p.m_tokens.empty() && p.m_tokens.back().kind == token::any_run)
        continue;
      t.kind = token::any_run;
    } else if (c == '?') {
      t.kind = token::any_one;
    } else if (c == '\\') {
      if (++i == text.size())
        return fail("pattern `" + std::string(text) + "` ends with an escape");
      t.c = text[i];
    } else if (c == '[') {
      t.kind = token::char_class;
      std::size_t j = i + 1;
      if (j < text.size() && text[j] == '!') {
        t.negated = true;
        ++j;
      }
      // A "]" right after the opening is a member, not the end.
      std::size_t first = j;
      for (; j < text.size() && (text[j] != ']' || j == first); ++j) {
        char lo = text[j];
        // A hyphen forms a range only with a character other than "]" after it: "[a-z]" gives one
        // pair, while "[a-]" gives the members 'a' and '-'.
        if (j + 2 < text.size() && text[j + 1] == '-' && text[j + 2] != ']') {
          t.ranges.emplace_back(lo, text[j + 2]);
          j += 2;
        } else {
          t.ranges.emplace_back(lo, lo);
        }
      }
      if (j >= text.size())
        return fail("pattern `" + std::string(text) + "` has an unclosed [");
      // Leaves i on the closing bracket, which the loop's own increment then steps over.
      i = j;
    } else {
      t.c = c;
    }
    p.m_tokens.push_back(std::move(t));
  }
  return p;
}

bool glob_pattern::matches(std::string_view text) const {
  // Greedy with one backtrack point: the last "*" seen.
  std::size_t ti = 0, si = 0;
  std::size_t star = std::string_view::npos, star_si = 0;
  while (si < text.size()) {
    if (ti < m_tokens.size() && m_tokens[ti].kind == token::any_run) {
      star = ti++;
      star_si = si;
    } else if (ti < m_tokens.size() && m_tokens[ti].accepts(text[si])) {
      ++ti;
      ++si;
    } else if (star != std::string_view::npos) {
      // Lets the last "*" take one more character and retries from there. With "*ab" on "aab", the
      // first try fails at index 1, star_si becomes 1, and "ab" then fits. Earlier stars need no
      // retry, as the last one can absorb whatever they could.
      ti = star + 1;
      si = ++star_si;
    } else {
      return false;
    }
  }
  // The text is used up, so the remaining tokens must all be runs, which match nothing.
  while (ti < m_tokens.size() && m_tokens[ti].kind == token::any_run)
    ++ti;
  return ti == m_tokens.size();
}

} // namespace quillfern::config
