#pragma once
// UTF-8 checks and lossy decoding.

#include <string>
#include <string_view>

namespace quillfern::platform {

/// The bytes as UTF-8 with each maximal invalid subpart replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);
bool is_valid_utf8(std::string_view bytes);

} // namespace quillfern::platform
