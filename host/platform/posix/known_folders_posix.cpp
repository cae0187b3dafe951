#include "platform/known_folders.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace quillfern::platform {

namespace {

// Relative values are ignored, as the XDG rules ask.
std::optional<std::filesystem::path> absolute_env(const char *name) {
  const char *value = std::getenv(name);
  if (!value || value[0] != '/')
    return std::nullopt;
  return std::filesystem::path(value);
}

std::optional<std::filesystem::path> password_home() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd *found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buf.data(), buf.size(), &found) != 0 ||
      !found || !found->pw_dir || found->pw_dir[0] != '/')
    return std::nullopt;
  return std::filesystem::path(found->pw_dir);
}

class posix_folders final : public known_folders {
public:
  std::optional<std::filesystem::path> user_data() const override {
    if (auto xdg = absolute_env("XDG_DATA_HOME"))
      return xdg;
    auto h = home();
    if (!h)
      return std::nullopt;
    return *h / ".local" / "share";
  }

  std::optional<std::filesystem::path> home() const override {
    if (auto h = absolute_env("HOME"))
      return h;
    return password_home();
  }
};

} // namespace

const known_folders &system_folders() {
  static const posix_folders folders;
  return folders;
}

} // namespace quillfern::platform
