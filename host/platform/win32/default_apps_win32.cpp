// The registry of the current user, the shell's association query, its change
// notice and opening an address.

#include "platform/default_apps_system.hpp"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include "com_apartment.hpp"
#include "platform/file_system.hpp"
#include "wide_text.hpp"

namespace quillfern::platform {

namespace {

using win32::narrow;
using win32::widen;

constexpr DWORD k_assoc_units = 1024;

HKEY as_hkey(registry_key key) {
  return key == current_user ? HKEY_CURRENT_USER : reinterpret_cast<HKEY>(key);
}

// An empty value name is the key's default value.
std::wstring value_name(std::string_view name) { return widen(name); }

bool valid_utf16(std::wstring_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    wchar_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= s.size() || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF)
        return false;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

class win32_default_apps final : public default_apps_system {
public:
  result<registry_key> create_key(registry_key parent,
                                  std::string_view path) override {
    HKEY out = nullptr;
    LSTATUS status = ::RegCreateKeyExW(
        as_hkey(parent), widen(path).c_str(), 0, nullptr,
        REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &out, nullptr);
    if (status != ERROR_SUCCESS)
      return fail(os_error_text(static_cast<int>(status)));
    return reinterpret_cast<registry_key>(out);
  }

  result<void> set_string(registry_key key, std::string_view name,
                          std::string_view value) override {
    std::wstring wide_name = value_name(name);
    std::wstring data = widen(value);
    LSTATUS status = ::RegSetValueExW(
        as_hkey(key), wide_name.empty() ? nullptr : wide_name.c_str(), 0,
        REG_SZ, reinterpret_cast<const BYTE *>(data.c_str()),
        static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    if (status != ERROR_SUCCESS)
      return fail(os_error_text(static_cast<int>(status)));
    return {};
  }

  void close_key(registry_key key) override {
    if (key != current_user)
      ::RegCloseKey(as_hkey(key));
  }

  std::optional<std::string> read_string(std::string_view path,
                                         std::string_view name) const override {
    std::wstring wide_path = widen(path);
    std::wstring wide_name = value_name(name);
    const wchar_t *value = wide_name.empty() ? nullptr : wide_name.c_str();
    DWORD bytes = 0;
    if (::RegGetValueW(HKEY_CURRENT_USER, wide_path.c_str(), value,
                       RRF_RT_REG_SZ, nullptr, nullptr,
                       &bytes) != ERROR_SUCCESS)
      return std::nullopt;
    std::wstring data(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    if (::RegGetValueW(HKEY_CURRENT_USER, wide_path.c_str(), value,
                       RRF_RT_REG_SZ, nullptr, data.data(),
                       &bytes) != ERROR_SUCCESS)
      return std::nullopt;
    data.resize(wcsnlen(data.c_str(), data.size()));
    return narrow(data);
  }

  result<std::string> executable_text() const override {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
      DWORD n = ::GetModuleFileNameW(nullptr, buf.data(),
                                     static_cast<DWORD>(buf.size()));
      if (n == 0)
        return fail(os_error_text(static_cast<int>(::GetLastError())));
      if (n < buf.size()) {
        buf.resize(n);
        return narrow(buf);
      }
      buf.resize(buf.size() * 2);
    }
  }

  std::optional<std::string>
  handler_executable(std::string_view ext) const override {
    std::wstring assoc = L"." + widen(ext);
    win32::com_apartment com;
    wchar_t out[k_assoc_units] = {};
    DWORD size = k_assoc_units;
    HRESULT hr = ::AssocQueryStringW(ASSOCF_NONE, ASSOCSTR_EXECUTABLE,
                                     assoc.c_str(), nullptr, out, &size);
    if (hr != S_OK)
      return std::nullopt;
    std::wstring_view path(out, wcsnlen(out, k_assoc_units));
    if (!valid_utf16(path))
      return std::nullopt;
    return narrow(path);
  }

  void notify_associations_changed() override {
    win32::com_apartment com;
    ::SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
  }

  result<void> open_address(std::string_view address) override {
    std::wstring wide = widen(address);
    win32::com_apartment com;
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpFile = wide.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!::ShellExecuteExW(&info))
      return fail(os_error_text(static_cast<int>(::GetLastError())));
    return {};
  }
};

} // namespace

default_apps_system &system_default_apps() {
  static win32_default_apps system;
  return system;
}

} // namespace quillfern::platform
