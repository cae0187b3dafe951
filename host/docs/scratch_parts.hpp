#pragma once
// The scratch folder for parts saved from inside documents (archive entries,
// attachments) so that they can be opened as documents of their own.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "shell/result.hpp"

namespace quillfern::docs {

/// "quillfern-parts" in the system temporary folder.
std::string scratch_root();

/// Deletes what earlier runs left in `root`: every entry except the
/// "<process id>-<n>" folders of other processes that are still running.
void clean_scratch_root(const std::string &root);

/// Writes each part into a new "<process id>-<n>" folder of the scratch root.
class part_store {
public:
  /// The full path of the written file, or the user's message.
  result<std::string> write(std::string_view bytes, std::string_view name);

private:
  std::once_flag m_cleaned;
  std::atomic<std::uint64_t> m_counter{0};
};

/// The store that save_part uses for the life of the process.
part_store &process_parts();

/// A sentence refusing to start `path`, when it lies in the scratch root and
/// could be a program; nullopt when it may be opened.
std::optional<std::string> refuse_scratch_launch(std::string_view path);

} // namespace quillfern::docs
