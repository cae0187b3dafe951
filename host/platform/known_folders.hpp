#pragma once
/// \file
/// Per-user folders the system names for the program.

#include <filesystem>
#include <optional>
#include <string_view>

namespace quillfern::platform {

class known_folders {
public:
  virtual ~known_folders() = default;
  /// Root of per-user application data ($XDG_DATA_HOME or ~/.local/share;
  /// the roaming application-data folder on Windows); nullopt when the
  /// system gives none.
  virtual std::optional<std::filesystem::path> user_data() const = 0;
  /// The user's home folder; nullopt when the system gives none.
  virtual std::optional<std::filesystem::path> home() const = 0;
};

/// The folders of the running system, read anew on every call.
const known_folders &system_folders();

inline constexpr std::string_view app_identifier = "com.corvalent.quillfern";

/// `user_data()` joined with the program's identifier.
inline std::optional<std::filesystem::path>
app_data_folder(const known_folders &folders = system_folders()) {
  auto root = folders.user_data();
  if (!root)
    return std::nullopt;
  return *root / app_identifier;
}

} // namespace quillfern::platform
