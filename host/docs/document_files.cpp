/*
 * Examines and reads files for display, turning system errors into sentences for the user. Both
 * reading functions look at the metadata first, then read a bounded number of bytes, and share one
 * test for text.
 */
#include "document_files.hpp"

#include "platform/file_system.hpp"
#include "platform/path_text.hpp"
#include "platform/utf8_text.hpp"

namespace quillfern::docs {

namespace {

// A NUL from byte 8192 on goes unseen, and an empty file counts as text.
bool looks_like_text(std::string_view bytes) {
  return bytes.substr(0, text_probe).find('\0') == std::string_view::npos;
}

} // namespace

result<shell::json> stat_file(const std::string &path) {
  auto meta = platform::metadata(path);
  if (!meta)
    return fail("Could not open the file. " + meta.error());
  if (meta.value().kind == platform::file_kind::folder)
    return fail("That is a folder, not a file.");
  // Reads only the probe, so a huge file stays cheap to examine; an unreadable one fails here.
  auto head = platform::read_at_most(path, text_probe);
  if (!head)
    return fail("Could not read the file. " + head.error());
  return shell::json{
      {"path", path},
      {"name", std::string(platform::path_name(path))},
      {"ext", platform::lower_case(platform::path_extension(path))},
      {"size", meta.value().size},
      {"modified", meta.value().modified},
      {"isText", looks_like_text(head.value())},
  };
}

result<std::string> read_text_file(const std::string &path,
                                   std::uint64_t limit) {
  const std::string too_big =
      "This file is too big to show as text. The limit is 50 MB.";
  auto meta = platform::metadata(path);
  if (!meta)
    return fail("Could not open the file. " + meta.error());
  if (meta.value().size > limit)
    return fail(too_big);
  // The file may grow, or be a device with no end: never read past the limit.
  auto bytes = platform::read_at_most(path, limit + 1);
  if (!bytes)
    return fail("Could not read the file. " + bytes.error());
  // One byte more than the limit was requested, so a file of exactly the limit passes and a longer
  // one shows itself here.
  if (bytes.value().size() > limit)
    return fail(too_big);
  // UTF-16 text is normally refused too, since its ASCII letters contain NUL bytes.
  if (!looks_like_text(bytes.value()))
    return fail("This file does not look like text.");
  std::string text = platform::utf8_lossy(bytes.value());
  // Drops the UTF-8 byte order mark, which would otherwise stay as an invisible first character.
  if (text.starts_with("\xEF\xBB\xBF"))
    text.erase(0, 3);
  return text;
}

std::optional<std::uint64_t> document_stamp(const std::string &path) {
  auto meta = platform::metadata(path);
  if (!meta)
    return std::nullopt;
  return meta.value().modified;
}

} // namespace quillfern::docs
