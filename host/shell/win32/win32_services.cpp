// Dialog, opener, clipboard and restart for the platform commands.

#include <shlobj.h>
#include <shobjidl.h>

#include "win32_shell.hpp"

namespace quillfern::shell::win32 {

using platform::win32::narrow;
using platform::win32::widen;

namespace {

/// "<what>: <system text> (os error <code>)".
std::string system_failure(const std::string &what, DWORD code) {
  wchar_t *text = nullptr;
  DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
  std::wstring message(text ? text : L"", n);
  if (text)
    ::LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                              message.back() == L' ' || message.back() == L'.'))
    message.pop_back();
  if (message.empty())
    message = L"unknown error";
  return what + ": " + narrow(message) + " (os error " + std::to_string(code) + ")";
}

result<void> shell_open(const std::string &target) {
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  std::wstring wide = widen(target);
  info.lpFile = wide.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (!::ShellExecuteExW(&info))
    return fail(system_failure("Could not open " + target, ::GetLastError()));
  return {};
}

using dialog_done = std::function<void(std::optional<std::vector<std::string>>)>;

std::optional<std::vector<std::string>> run_open_dialog(HWND owner, bool multiple,
                                                        bool directory) {
  com_ptr<IFileOpenDialog> dialog;
  if (FAILED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IFileOpenDialog,
                                reinterpret_cast<void **>(dialog.put()))))
    return std::nullopt;
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  options |= FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST;
  if (multiple)
    options |= FOS_ALLOWMULTISELECT;
  if (directory)
    options |= FOS_PICKFOLDERS;
  else
    options |= FOS_FILEMUSTEXIST;
  dialog->SetOptions(options);
  if (FAILED(dialog->Show(owner)))
    return std::nullopt; // cancelled
  com_ptr<IShellItemArray> items;
  if (FAILED(dialog->GetResults(items.put())) || !items)
    return std::nullopt;
  DWORD count = 0;
  items->GetCount(&count);
  std::vector<std::string> paths;
  for (DWORD i = 0; i < count; ++i) {
    com_ptr<IShellItem> item;
    if (FAILED(items->GetItemAt(i, item.put())) || !item)
      continue;
    LPWSTR path = nullptr;
    if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) && path)
      paths.push_back(narrow(path));
    ::CoTaskMemFree(path);
  }
  return paths;
}

} // namespace

void win32_shell::open_dialog(std::string_view label, bool multiple, bool directory,
                              dialog_done done) {
  // The dialog's own loop runs outside the web view's message handler.
  post_to_main([this, l = std::string(label), multiple, directory, done = std::move(done)] {
    window_entry *w = find_window(l);
    done(run_open_dialog(w ? w->hwnd : nullptr, multiple, directory));
  });
}

result<void> win32_shell::open_url(std::string_view url) {
  return shell_open(std::string(url));
}

result<void> win32_shell::open_path(std::string_view path) {
  return shell_open(std::string(path));
}

result<void> win32_shell::reveal(const std::vector<std::string> &paths) {
  // One folder window per parent folder, with its items selected.
  std::vector<std::pair<std::wstring, std::vector<std::wstring>>> folders;
  for (const auto &p : paths) {
    std::wstring wide = widen(p);
    auto slash = wide.find_last_of(L"\\/");
    std::wstring parent = slash == std::wstring::npos ? wide : wide.substr(0, slash);
    if (parent.size() == 2 && parent[1] == L':')
      parent += L'\\';
    auto it = std::find_if(folders.begin(), folders.end(),
                           [&](const auto &f) { return f.first == parent; });
    if (it == folders.end())
      folders.push_back({parent, {wide}});
    else
      it->second.push_back(wide);
  }
  for (const auto &[parent, items] : folders) {
    PIDLIST_ABSOLUTE folder = ::ILCreateFromPathW(parent.c_str());
    if (!folder)
      return fail(system_failure("Could not show " + narrow(parent), ERROR_PATH_NOT_FOUND));
    std::vector<PIDLIST_ABSOLUTE> owned;
    std::vector<LPCITEMIDLIST> selected;
    for (const auto &item : items)
      if (PIDLIST_ABSOLUTE id = ::ILCreateFromPathW(item.c_str())) {
        owned.push_back(id);
        selected.push_back(id);
      }
    HRESULT hr = ::SHOpenFolderAndSelectItems(folder, static_cast<UINT>(selected.size()),
                                              selected.data(), 0);
    for (auto id : owned)
      ::ILFree(id);
    ::ILFree(folder);
    if (FAILED(hr))
      return fail(system_failure("Could not show " + narrow(parent), HRESULT_CODE(hr)));
  }
  return {};
}

result<void> win32_shell::write_clipboard(std::string_view text) {
  std::wstring wide = widen(text);
  HWND owner = m_windows.empty() ? nullptr : m_windows.front().hwnd;
  if (!::OpenClipboard(owner))
    return fail(system_failure("Could not open the clipboard", ::GetLastError()));
  ::EmptyClipboard();
  std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
  bool ok = false;
  if (memory) {
    if (void *p = ::GlobalLock(memory)) {
      std::memcpy(p, wide.c_str(), bytes);
      ::GlobalUnlock(memory);
      ok = ::SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    }
    if (!ok)
      ::GlobalFree(memory);
  }
  DWORD code = ok ? 0 : ::GetLastError();
  ::CloseClipboard();
  if (!ok)
    return fail(system_failure("Could not write the clipboard", code));
  return {};
}

result<void> win32_shell::restart() {
  wchar_t exe[MAX_PATH * 2];
  DWORD n = ::GetModuleFileNameW(nullptr, exe, static_cast<DWORD>(std::size(exe)));
  if (n == 0 || n >= std::size(exe))
    return fail(system_failure("Could not restart", ::GetLastError()));
  std::wstring command_line = ::GetCommandLineW();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(exe, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process))
    return fail(system_failure("Could not restart", ::GetLastError()));
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  request_exit(0);
  return {};
}

} // namespace quillfern::shell::win32
