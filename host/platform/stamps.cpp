#include "file_system.hpp"

namespace quillfern::platform {

std::uint64_t stamp_from_unix(std::int64_t seconds, std::int64_t nanoseconds) {
  if (seconds < 0)
    return 0;
  return static_cast<std::uint64_t>(seconds) * 1000 +
         static_cast<std::uint64_t>(nanoseconds) / 1000000;
}

std::uint64_t stamp_from_filetime(std::uint64_t ticks) {
  constexpr std::uint64_t to_1970 = 116444736000000000ULL;
  return ticks < to_1970 ? 0 : (ticks - to_1970) / 10000;
}

} // namespace quillfern::platform
