#pragma once
// Names of parts saved from inside documents.

#include <string>
#include <string_view>

namespace quillfern::docs {

/// "%hh" groups become bytes, everything else stays; the result is decoded
/// as UTF-8 with invalid sequences replaced.
std::string decode_percent(std::string_view text);

/// The name sent in the "x-name" header: empty when absent or when it holds
/// a byte outside visible ASCII other than a tab.
std::string part_name_from_header(const std::string *value);

/// A name that is safe as one file name in a folder of ours: no folders, no
/// control or reserved characters, never empty or only dots, never a device.
std::string clean_part_name(std::string_view name);

} // namespace quillfern::docs
