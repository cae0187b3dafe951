#include "path_text.hpp"

namespace quillfern::platform {

namespace {

bool is_drive_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool has_drive(std::string_view p) {
  return p.size() >= 2 && is_drive_letter(p[0]) && p[1] == ':';
}

// Length of the root that never goes away: "/" (posix), "C:\", "\\srv\share\".
std::size_t root_length(std::string_view p, bool windows) {
  if (!windows)
    return !p.empty() && p[0] == '/' ? 1 : 0;
  if (has_drive(p))
    return p.size() >= 3 && is_separator(p[2]) ? 3 : 2;
  if (p.size() >= 2 && is_separator(p[0]) && is_separator(p[1])) {
    // \\server\share\ ; the device forms \\?\ and \\.\ count alike.
    std::size_t i = 2;
    for (int part = 0; part < 2; ++part) {
      while (i < p.size() && !is_separator(p[i]))
        ++i;
      if (i < p.size())
        ++i;
    }
    return i;
  }
  return !p.empty() && is_separator(p[0]) ? 1 : 0;
}

} // namespace

bool is_separator(char c) { return c == '/' || c == '\\'; }

namespace {
std::optional<std::string_view> last_component(std::string_view path) {
  std::size_t end = path.size();
  while (end > 0 && is_separator(path[end - 1]))
    --end;
  std::size_t start = end;
  while (start > 0 && !is_separator(path[start - 1]))
    --start;
  std::string_view last = path.substr(start, end - start);
  if (last.empty() || last == "." || last == "..")
    return std::nullopt;
  return last;
}
} // namespace

std::string_view path_name(std::string_view path) {
  return last_component(path).value_or(path);
}

std::string_view path_extension(std::string_view path) {
  std::optional<std::string_view> name = last_component(path);
  if (!name)
    return {};
  std::size_t dot = name->rfind('.');
  if (dot == std::string_view::npos || dot == 0)
    return {};
  return name->substr(dot + 1);
}

bool is_full_path_windows(std::string_view p) {
  if (has_drive(p))
    return p.size() >= 3 && is_separator(p[2]);
  return p.size() >= 2 && is_separator(p[0]) && is_separator(p[1]);
}

bool is_full_path_posix(std::string_view p) {
  return !p.empty() && p[0] == '/';
}

std::optional<std::string> parent_folder(std::string_view path, bool windows) {
  std::size_t root = root_length(path, windows);
  std::size_t end = path.size();
  auto sep = [&](char c) { return windows ? is_separator(c) : c == '/'; };
  while (end > root && sep(path[end - 1]))
    --end;
  if (end <= root)
    return std::nullopt; // a root, or nothing
  std::size_t cut = end;
  while (cut > root && !sep(path[cut - 1]))
    --cut;
  if (cut == 0)
    return std::nullopt; // a bare name
  while (cut > root && sep(path[cut - 1]))
    --cut;
  return std::string(path.substr(0, cut));
}

std::string absolute_against(std::string_view path, std::string_view cwd,
                             bool windows) {
  auto joined = [](std::string_view base, std::string_view rest, char sep) {
    std::string out(base);
    if (!out.empty() && !is_separator(out.back()))
      out += sep;
    out.append(rest);
    return out;
  };
  if (!windows)
    return is_full_path_posix(path) ? std::string(path)
                                    : joined(cwd, path, '/');
  if (is_full_path_windows(path))
    return std::string(path);
  if (has_drive(path)) {
    // "D:x": relative to that drive's folder; only the current one is known.
    std::string_view rest = path.substr(2);
    if (has_drive(cwd) && (cwd[0] | 0x20) == (path[0] | 0x20))
      return joined(cwd, rest, '\\');
    return joined(path.substr(0, 2), rest, '\\');
  }
  if (!path.empty() && is_separator(path[0])) {
    // "\x": the root of the current drive or share.
    std::size_t root = root_length(cwd, true);
    std::string base(cwd.substr(0, root));
    while (!base.empty() && is_separator(base.back()))
      base.pop_back();
    return base + std::string(path);
  }
  return joined(cwd, path, '\\');
}

std::string join_path(std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (!out.empty() && !is_separator(out.back()))
    out += windows_paths ? '\\' : '/';
  out.append(name);
  return out;
}

} // namespace quillfern::platform
