#include "process.hpp"

namespace quillfern::platform {

namespace {

// The quoting that the Microsoft C run time undoes: backslashes are literal
// unless they precede a quote, so those are doubled.
void append_quoted(std::string &out, std::string_view arg) {
  if (!arg.empty() &&
      arg.find_first_of(" \t\n\v\"") == std::string_view::npos) {
    out.append(arg);
    return;
  }
  out += '"';
  std::size_t slashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++slashes;
      continue;
    }
    if (c == '"')
      out.append(slashes * 2 + 1, '\\');
    else
      out.append(slashes, '\\');
    slashes = 0;
    out += c;
  }
  out.append(slashes * 2, '\\');
  out += '"';
}

} // namespace

std::string windows_command_line(std::string_view program,
                                 const std::vector<std::string> &args) {
  std::string out;
  append_quoted(out, program);
  for (const std::string &a : args) {
    out += ' ';
    append_quoted(out, a);
  }
  return out;
}

} // namespace quillfern::platform
