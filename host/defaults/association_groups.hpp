#pragma once
// The kinds of file the program offers to open, read from the configuration
// text's bundle file associations.

#include <string>
#include <string_view>
#include <vector>

#include "shell/command.hpp"

namespace quillfern::defaults {

struct AssociationGroup {
  std::string name;
  /// Without the dot, lower-cased, in configuration order.
  std::vector<std::string> extensions;
};

/// The groups of a configuration text; empty when the text has no usable
/// `bundle.fileAssociations` array or any entry of it cannot be read.
std::vector<AssociationGroup> read_file_associations(std::string_view text);
/// One group per entry of a `fileAssociations` array, in order; empty when
/// any entry cannot be read.
std::vector<AssociationGroup> group_file_associations(const shell::json &entries);
/// The groups of the built-in configuration, built on the first call.
const std::vector<AssociationGroup> &file_associations();

/// "Quillfern." followed by the ASCII letters and digits of `name`.
std::string sanitize_prog_id_name(std::string_view name);

} // namespace quillfern::defaults
