#pragma once
// Examining and reading documents. Failures carry the user's message.

#include <cstdint>
#include <optional>
#include <string>

#include "shell/command.hpp"

namespace quillfern::docs {

/// Largest file read_text_file reads (50 MiB).
inline constexpr std::uint64_t text_limit = 52428800;
/// Bytes looked at for NUL when telling text from binary.
inline constexpr std::size_t text_probe = 8192;

/// The DocumentRecord: path, name, ext, size, modified, isText.
result<shell::json> stat_file(const std::string &path);
/// The whole file as text, at most `limit` bytes.
result<std::string> read_text_file(const std::string &path,
                                   std::uint64_t limit = text_limit);
/// Milliseconds since 1970 of the last write, or nullopt when the path
/// cannot be examined.
std::optional<std::uint64_t> document_stamp(const std::string &path);

} // namespace quillfern::docs
