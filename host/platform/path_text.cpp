#include "path_text.hpp"

#include <vector>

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

std::string lexically_normal(std::string_view path, bool windows) {
  auto sep = [&](char c) { return windows ? is_separator(c) : c == '/'; };
  const bool two_seps = path.size() >= 2 && sep(path[0]) && sep(path[1]);
  if (windows && two_seps && path.size() >= 4 && path[2] == '?' &&
      is_separator(path[3]))
    return std::string(path); // verbatim: no rules apply

  const std::string_view out_sep = windows ? "\\" : "/";
  std::string prefix;
  bool rooted = !path.empty() && sep(path[0]);
  std::size_t start = 0;
  const bool share = windows && two_seps;
  if (share) {
    // "\\server\share", also "\\.\device": both names are kept as written.
    start = root_length(path, true);
    std::string_view names = path.substr(2, start - 2);
    while (!names.empty() && is_separator(names.back()))
      names.remove_suffix(1);
    prefix = "\\\\";
    for (char c : names)
      prefix += is_separator(c) ? '\\' : c;
  } else if (windows && has_drive(path)) {
    prefix = std::string(path.substr(0, 2));
    rooted = path.size() >= 3 && is_separator(path[2]);
    start = 2;
  }

  std::vector<std::string_view> kept;
  for (std::size_t i = start; i <= path.size();) {
    std::size_t j = i;
    while (j < path.size() && !sep(path[j]))
      ++j;
    std::string_view part = path.substr(i, j - i);
    i = j + 1;
    if (part.empty() || part == ".")
      continue;
    if (part == "..") {
      if (!kept.empty() && kept.back() != "..")
        kept.pop_back();
      else if (!rooted && !share)
        kept.push_back(part); // a relative path keeps what it cannot resolve
      continue;
    }
    kept.push_back(part);
  }

  std::string out = prefix;
  if (rooted && !share)
    out += out_sep;
  // A relative path whose first name looks like a drive ("x\..\C:\y")
  // keeps a ".\" so that it does not become a path on that drive.
  if (windows && out.empty() && !kept.empty() && has_drive(kept.front()))
    out = ".\\";
  for (std::size_t k = 0; k < kept.size(); ++k) {
    if (k > 0 || share)
      out += out_sep;
    out += kept[k];
  }
  return out.empty() ? std::string(".") : out;
}

} // namespace quillfern::platform
