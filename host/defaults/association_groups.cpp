/*
 * Reads the bundle.fileAssociations array of the configuration JSON into groups of extensions, and
 * derives registry class names from group names. The text reader finds the array and hands it to
 * the entry reader, where one unreadable entry empties the whole result instead of leaving a
 * partial list. The built-in configuration is read once and then shared.
 */
#include "association_groups.hpp"

#include <mutex>
#include <optional>

#include "config/config.hpp"
#include "platform/file_system.hpp"

namespace quillfern::defaults {

using shell::json;

namespace {

// Absent and null both pass; a value of another type makes the entry unreadable, even for role and
// mimeType, which are not stored.
bool optional_string(const json &entry, const char *key) {
  auto it = entry.find(key);
  return it == entry.end() || it->is_null() || it->is_string();
}

std::optional<AssociationGroup> read_entry(const json &entry) {
  if (!entry.is_object() || !optional_string(entry, "name") ||
      !optional_string(entry, "role") || !optional_string(entry, "mimeType"))
    return std::nullopt;
  auto ext = entry.find("ext");
  if (ext == entry.end() || !ext->is_array())
    return std::nullopt;
  AssociationGroup group;
  for (const json &e : *ext) {
    if (!e.is_string())
      return std::nullopt;
    // supported_requests looks up lower-cased text, so an extension stored with capitals would not
    // match.
    group.extensions.push_back(platform::lower_case(e.get<std::string>()));
  }
  auto name = entry.find("name");
  if (name != entry.end() && name->is_string()) {
    group.name = name->get<std::string>();
  } else {
    // Without a name the extensions form one: "md" and "txt" give "md, txt".
    for (std::size_t i = 0; i < group.extensions.size(); ++i)
      group.name += (i ? ", " : "") + group.extensions[i];
  }
  return group;
}

} // namespace

std::vector<AssociationGroup> group_file_associations(const json &entries) {
  std::vector<AssociationGroup> groups;
  if (!entries.is_array())
    return groups;
  for (const json &entry : entries) {
    auto group = read_entry(entry);
    if (!group)
      return {};
    groups.push_back(std::move(*group));
  }
  return groups;
}

std::vector<AssociationGroup> read_file_associations(std::string_view text) {
  // Malformed text gives a discarded value instead of an exception; that is not an object, so the
  // next check returns no groups.
  json parsed = json::parse(text, nullptr, /* allow_exceptions */ false);
  if (!parsed.is_object())
    return {};
  auto bundle = parsed.find("bundle");
  if (bundle == parsed.end() || !bundle->is_object())
    return {};
  auto entries = bundle->find("fileAssociations");
  if (entries == bundle->end() || !entries->is_array())
    return {};
  return group_file_associations(*entries);
}

const std::vector<AssociationGroup> &file_associations() {
  static std::once_flag once;
  static std::vector<AssociationGroup> groups;
  // Concurrent first callers wait for one reading, and the list does not change afterwards, so the
  // returned reference can be read without a lock.
  std::call_once(once, [] { groups = read_file_associations(config::config_text()); });
  return groups;
}

std::string sanitize_prog_id_name(std::string_view name) {
  std::string out = "Quillfern.";
  for (char c : name) {
    // Explicit ASCII ranges keep the result independent of the locale: "md, txt" becomes
    // "Quillfern.mdtxt".
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
      out += c;
  }
  return out;
}

} // namespace quillfern::defaults
