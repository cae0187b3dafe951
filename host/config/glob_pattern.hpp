#pragma once
// Shell-style patterns: "*" any run of characters (the empty run too), "?"
// one character, "[a-z]" / "[!a-z]" a class, "\" takes the next literally.

#include <string>
#include <string_view>
#include <vector>

#include "shell/result.hpp"

namespace quillfern::config {

class glob_pattern {
public:
  /// Fails on an unclosed class or a trailing "\".
  static result<glob_pattern> compile(std::string_view text);
  bool matches(std::string_view text) const;

private:
  struct token {
    enum kind_t { literal, any_one, any_run, char_class } kind = literal;
    char c = 0;
    bool negated = false;
    std::vector<std::pair<char, char>> ranges;
    bool accepts(char x) const;
  };
  std::vector<token> m_tokens;
};

} // namespace quillfern::config
