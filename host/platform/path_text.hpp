#pragma once
// Path texts as the user gave them. Both "/" and "\" separate components
// here, so Windows paths behave the same on every build.

#include <optional>
#include <string>
#include <string_view>

namespace quillfern::platform {

#ifdef _WIN32
inline constexpr bool windows_paths = true;
#else
inline constexpr bool windows_paths = false;
#endif

bool is_separator(char c);

/// The last component; the whole text when there is none ("/", "..", "").
std::string_view path_name(std::string_view path);

/// The extension (case kept) of the last component: empty for "..", names
/// without a ".", names whose only "." is the first character and names
/// ending in ".". "a.tar.gz" gives "gz".
std::string_view path_extension(std::string_view path);

/// "C:\x", "C:/x", "\\server\share", "//?/..." are full; "C:x", "\x", "x"
/// are not.
bool is_full_path_windows(std::string_view path);
bool is_full_path_posix(std::string_view path);
inline bool is_full_path(std::string_view path) {
  return windows_paths ? is_full_path_windows(path) : is_full_path_posix(path);
}

/// The folder holding the last component, or nullopt for a root or a path
/// with a single component.
std::optional<std::string> parent_folder(std::string_view path, bool windows);
inline std::optional<std::string> parent_folder(std::string_view path) {
  return parent_folder(path, windows_paths);
}

/// `path` made absolute against `cwd` by joining them; nothing is normalised.
std::string absolute_against(std::string_view path, std::string_view cwd,
                             bool windows);

/// `path` with "." segments removed, ".." resolved against the segment
/// before it, repeated separators collapsed and a trailing separator
/// dropped, without asking the file system (links are not followed). Windows
/// rules take both separators, write "\\", keep the drive or share prefix
/// and leave "\\?\" paths alone.
std::string lexically_normal(std::string_view path, bool windows);
inline std::string lexically_normal(std::string_view path) {
  return lexically_normal(path, windows_paths);
}

/// `folder` and `name` joined with the native separator.
std::string join_path(std::string_view folder, std::string_view name);

} // namespace quillfern::platform
