#pragma once
// Files and folders through the operating system. Failures carry the
// system's description followed by " (os error <code>)". A path holding a
// NUL character names a different file to the system, so it fails as an
// invalid name without reaching it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.hpp"

namespace quillfern::platform {

enum class file_kind { file, folder, other };

struct file_meta {
  file_kind kind = file_kind::other;
  std::uint64_t size = 0;
  /// Last write in whole milliseconds since 1970; 0 for earlier times.
  std::uint64_t modified = 0;
};

/// "<system description> (os error <code>)".
std::string os_error_text(int code);

/// Metadata of what `path` names, following links.
result<file_meta> metadata(const std::string &path);
/// The first `limit` bytes (fewer when the file ends first).
result<std::string> read_at_most(const std::string &path, std::size_t limit);
/// Creates or replaces the file and writes all of `bytes`; a failed write or
/// close is a failure.
result<void> write_file(const std::string &path, std::string_view bytes);
/// Creates the folder and its missing parents, readable by this user only.
result<void> make_folders(const std::string &path);
/// Names in the folder; empty when it cannot be listed or is a link.
std::vector<std::string> folder_entries(const std::string &path);
/// Deletes `path` and, for a folder, everything in it; a link is deleted
/// itself and never followed. Errors are ignored.
void remove_tree(const std::string &path);
/// A regular file that someone may run.
bool has_execute_bit(const std::string &path);
/// Marks a saved file as coming from outside this computer, where the system
/// keeps such a mark.
result<void> mark_downloaded(const std::string &path);

std::string temp_folder();
std::string current_folder();
/// Unicode lower case (full mappings).
std::string lower_case(std::string_view text);

/// Milliseconds since 1970 from a system time; 0 for times before 1970.
std::uint64_t stamp_from_unix(std::int64_t seconds, std::int64_t nanoseconds);
/// The same from 100-nanosecond units since 1601.
std::uint64_t stamp_from_filetime(std::uint64_t ticks);

} // namespace quillfern::platform
