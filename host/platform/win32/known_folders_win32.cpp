#include "platform/known_folders.hpp"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

namespace quillfern::platform {

namespace {

std::optional<std::filesystem::path> known_folder(REFKNOWNFOLDERID id) {
  PWSTR raw = nullptr;
  HRESULT hr = ::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &raw);
  std::optional<std::filesystem::path> out;
  if (SUCCEEDED(hr) && raw && raw[0] != L'\0')
    out = std::filesystem::path(raw);
  ::CoTaskMemFree(raw);
  return out;
}

class win32_folders final : public known_folders {
public:
  std::optional<std::filesystem::path> user_data() const override {
    return known_folder(FOLDERID_RoamingAppData);
  }
  std::optional<std::filesystem::path> home() const override {
    return known_folder(FOLDERID_Profile);
  }
};

} // namespace

const known_folders &system_folders() {
  static const win32_folders folders;
  return folders;
}

} // namespace quillfern::platform
