#include "runtime_lookup.hpp"

namespace quillfern::shell::win32 {

namespace {

const setting &first_set(const setting &a, const setting &b) { return a ? a : b; }

std::wstring join(std::wstring folder, const std::wstring &name) {
  while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/'))
    folder.pop_back();
  return folder + L"\\" + name;
}

std::wstring trimmed(std::wstring s) {
  while (!s.empty() && (s.back() == L' ' || s.back() == L'\0'))
    s.pop_back();
  while (!s.empty() && s.front() == L' ')
    s.erase(s.begin());
  return s;
}

} // namespace

bool usable_version(const std::wstring &pv) {
  std::wstring v = trimmed(pv);
  if (v.empty())
    return false;
  bool digit = false, nonzero = false;
  for (wchar_t c : v) {
    if (c == L'.') {
      if (!digit)
        return false;
      digit = false;
    } else if (c >= L'0' && c <= L'9') {
      digit = true;
      nonzero = nonzero || c != L'0';
    } else {
      return false;
    }
  }
  return digit && nonzero;
}

std::vector<runtime_choice> runtime_candidates(const runtime_inputs &in) {
  runtime_choice base;
  const setting &data = first_set(in.user_data_env, in.user_data_policy);
  base.user_data_folder = data && !data->empty() ? *data : in.default_user_data;
  const setting &args = first_set(in.arguments_env, in.arguments_policy);
  base.additional_arguments = args ? *args : std::wstring();

  std::vector<runtime_choice> out;
  const setting &fixed = first_set(in.browser_folder_env, in.browser_folder_policy);
  if (fixed && !trimmed(*fixed).empty()) {
    runtime_choice c = base;
    c.folder = trimmed(*fixed);
    c.kind = runtime_kind::fixed_folder;
    out.push_back(std::move(c));
    return out;
  }
  auto add = [&](const std::optional<runtime_client> &client,
                 const std::wstring &default_root) {
    if (!client || !usable_version(client->pv))
      return;
    std::wstring root = trimmed(client->location);
    if (root.empty()) {
      if (default_root.empty())
        return;
      root = join(default_root, L"Microsoft\\EdgeWebView\\Application");
    }
    runtime_choice c = base;
    c.version = trimmed(client->pv);
    c.folder = join(root, c.version);
    for (const auto &seen : out)
      if (seen.folder == c.folder)
        return;
    out.push_back(std::move(c));
  };
  add(in.per_user, in.local_app_data);
  add(in.per_machine_32, in.program_files_x86);
  add(in.per_machine_64, in.program_files_x86);
  // Only the stable channel is looked for, so a reversed channel order
  // (channel preference 1) leaves this list as it is.
  return out;
}

std::wstring runtime_dll_path(const std::wstring &folder) {
  return join(folder, L"EBWebView\\x64\\EmbeddedBrowserWebView.dll");
}

} // namespace quillfern::shell::win32
