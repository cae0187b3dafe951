// The machine's side of the runtime lookup: WEBVIEW2_* variables, the
// WebView2 policies and the EdgeUpdate client keys.

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/known_folders.hpp"
#include "win32_shell.hpp"

namespace quillfern::shell::win32 {

namespace {

constexpr wchar_t k_client_key[] =
    L"SOFTWARE\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
constexpr wchar_t k_policy_root[] = L"SOFTWARE\\Policies\\Microsoft\\Edge\\WebView2\\";

setting env_var(const wchar_t *name) {
  DWORD n = ::GetEnvironmentVariableW(name, nullptr, 0);
  if (n == 0)
    return std::nullopt;
  std::wstring value(n, L'\0');
  n = ::GetEnvironmentVariableW(name, value.data(), n);
  value.resize(n);
  return value;
}

/// A REG_SZ or REG_DWORD value as text; nullopt when absent.
setting reg_value(HKEY root, const std::wstring &key, const wchar_t *name,
                  REGSAM view = 0) {
  HKEY h = nullptr;
  if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_QUERY_VALUE | view, &h) != ERROR_SUCCESS)
    return std::nullopt;
  DWORD type = 0, size = 0;
  setting out;
  if (::RegQueryValueExW(h, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    if ((type == REG_SZ || type == REG_EXPAND_SZ) && size > 0) {
      std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
      if (::RegQueryValueExW(h, name, nullptr, nullptr,
                             reinterpret_cast<BYTE *>(text.data()), &size) == ERROR_SUCCESS) {
        text.resize(size / sizeof(wchar_t));
        while (!text.empty() && text.back() == L'\0')
          text.pop_back();
        out = text;
      }
    } else if (type == REG_DWORD) {
      DWORD v = 0;
      size = sizeof v;
      if (::RegQueryValueExW(h, name, nullptr, nullptr, reinterpret_cast<BYTE *>(&v),
                             &size) == ERROR_SUCCESS)
        out = std::to_wstring(v);
    }
  }
  ::RegCloseKey(h);
  return out;
}

std::optional<runtime_client> client(HKEY root, REGSAM view) {
  setting pv = reg_value(root, k_client_key, L"pv", view);
  if (!pv)
    return std::nullopt;
  return runtime_client{*pv, reg_value(root, k_client_key, L"location", view).value_or(L"")};
}

std::wstring exe_name() {
  wchar_t path[MAX_PATH * 2];
  DWORD n = ::GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
  std::wstring full(path, n);
  auto slash = full.find_last_of(L"\\/");
  return slash == std::wstring::npos ? full : full.substr(slash + 1);
}

/// Machine policy first, then the user's; the program's own value, else "*".
setting policy(const wchar_t *name) {
  std::wstring key = std::wstring(k_policy_root) + name;
  std::wstring exe = exe_name();
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    if (auto v = reg_value(root, key, exe.c_str()))
      return v;
    if (auto v = reg_value(root, key, L"*"))
      return v;
  }
  return std::nullopt;
}

std::wstring known_folder(REFKNOWNFOLDERID id) {
  PWSTR raw = nullptr;
  std::wstring out;
  if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &raw)) && raw)
    out = raw;
  ::CoTaskMemFree(raw);
  return out;
}

} // namespace

std::wstring default_user_data_folder() {
  std::wstring local = known_folder(FOLDERID_LocalAppData);
  if (local.empty())
    return {};
  return local + L"\\" + platform::win32::widen(platform::app_identifier) + L"\\EBWebView";
}

runtime_inputs read_runtime_inputs(const std::wstring &default_user_data) {
  runtime_inputs in;
  in.browser_folder_env = env_var(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER");
  in.user_data_env = env_var(L"WEBVIEW2_USER_DATA_FOLDER");
  in.arguments_env = env_var(L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS");
  in.channel_preference_env = env_var(L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE");
  in.browser_folder_policy = policy(L"BrowserExecutableFolder");
  in.user_data_policy = policy(L"UserDataFolder");
  in.arguments_policy = policy(L"AdditionalBrowserArguments");
  in.channel_preference_policy = policy(L"ReleaseChannelPreference");
  in.per_user = client(HKEY_CURRENT_USER, 0);
  in.per_machine_32 = client(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY);
  in.per_machine_64 = client(HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY);
  in.program_files_x86 = known_folder(FOLDERID_ProgramFilesX86);
  in.local_app_data = known_folder(FOLDERID_LocalAppData);
  in.default_user_data = default_user_data;
  return in;
}

void show_missing_runtime() {
  ::MessageBoxW(nullptr, L"Could not find the WebView2 Runtime.", L"Error",
                MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

} // namespace quillfern::shell::win32
