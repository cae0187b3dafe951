#pragma once
/// \file
/// The system services behind the Default Apps registration: the current
/// user's registry, file-association queries, the shell's change notice and
/// opening an address. On Windows these are the real calls; elsewhere a
/// stand-in keeps the same keys and values in a file under the program's data
/// folder and answers association queries from it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/result.hpp"

namespace quillfern::platform {

/// An open key below HKEY_CURRENT_USER; `current_user` is the root itself.
using registry_key = std::uintptr_t;
inline constexpr registry_key current_user = 0;

class default_apps_system {
public:
  virtual ~default_apps_system() = default;

  /// Creates or opens `path` ("A\\B\\C") below `parent` with full access, as
  /// an ordinary non-volatile key. Fails with the system's error text.
  virtual result<registry_key> create_key(registry_key parent,
                                          std::string_view path) = 0;
  /// Sets a string value (REG_SZ); an empty name is the key's default value.
  virtual result<void> set_string(registry_key key, std::string_view name,
                                  std::string_view value) = 0;
  /// Closes a key from create_key; the root is never closed.
  virtual void close_key(registry_key key) = 0;
  /// A string value below HKEY_CURRENT_USER, or nullopt when absent.
  virtual std::optional<std::string>
  read_string(std::string_view path, std::string_view name) const = 0;

  /// The full path of the running executable (U+FFFD for what cannot be
  /// shown).
  virtual result<std::string> executable_text() const = 0;
  /// The executable the system opens ".<ext>" with; nullopt when there is
  /// none, its path is 1,024 UTF-16 units or longer, or it is not valid text.
  virtual std::optional<std::string>
  handler_executable(std::string_view ext) const = 0;
  /// Tells the shell that file associations changed.
  virtual void notify_associations_changed() = 0;
  /// Opens an address with the system shell's default verb.
  virtual result<void> open_address(std::string_view address) = 0;
};

/// The running system's services (process-wide; safe from any thread).
default_apps_system &system_default_apps();

} // namespace quillfern::platform
