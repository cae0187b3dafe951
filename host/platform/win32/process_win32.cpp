#include "platform/process.hpp"

#include <windows.h>

#include "platform/file_system.hpp"
#include "platform/path_text.hpp"
#include "wide_text.hpp"

namespace quillfern::platform {

namespace {

using win32::narrow;
using win32::widen;

bool is_file(const std::wstring &path) {
  DWORD attr = ::GetFileAttributesW(path.c_str());
  return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring system_folder() {
  wchar_t buf[MAX_PATH];
  UINT n = ::GetSystemDirectoryW(buf, MAX_PATH);
  return std::wstring(buf, n);
}

std::wstring windows_folder() {
  wchar_t buf[MAX_PATH];
  UINT n = ::GetSystemWindowsDirectoryW(buf, MAX_PATH);
  return std::wstring(buf, n);
}

// The system folder, the Windows folder, then full folders of PATH; never
// the program's own folder (writable in a per-user install) nor the current
// one.
std::wstring find_program(const program_spec &spec) {
  const std::wstring name = widen(spec.program);
  std::vector<std::wstring> folders = {system_folder()};
  if (!spec.system_folder_only) {
    folders.push_back(windows_folder());
    DWORD n = ::GetEnvironmentVariableW(L"PATH", nullptr, 0);
    std::wstring path(n, L'\0');
    path.resize(::GetEnvironmentVariableW(L"PATH", path.data(), n));
    std::size_t start = 0;
    while (start <= path.size()) {
      std::size_t end = path.find(L';', start);
      if (end == std::wstring::npos)
        end = path.size();
      std::wstring dir = path.substr(start, end - start);
      start = end + 1;
      if (dir.size() >= 2 && dir.front() == L'"' && dir.back() == L'"')
        dir = dir.substr(1, dir.size() - 2);
      if (is_full_path_windows(narrow(dir)))
        folders.push_back(dir);
    }
  }
  for (std::wstring dir : folders) {
    if (dir.empty())
      continue;
    if (dir.back() != L'\\' && dir.back() != L'/')
      dir += L'\\';
    if (is_file(dir + name))
      return dir + name;
  }
  return {};
}

} // namespace

std::uint32_t process_id() { return ::GetCurrentProcessId(); }

bool process_alive(std::uint32_t pid) {
  if (pid == 0)
    return false;
  HANDLE h = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE,
                           FALSE, pid);
  if (!h)
    return ::GetLastError() == ERROR_ACCESS_DENIED;
  bool alive = ::WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
  ::CloseHandle(h);
  return alive;
}

std::vector<program_spec> terminal_candidates() {
  return {
      {"wt.exe", {"-d", "."}, 0, false},
      {"cmd.exe", {"/C", "start", "", "cmd.exe", "/K"}, CREATE_NO_WINDOW, true},
  };
}

started_process start_process(const program_spec &spec,
                              const std::string &working_folder) {
  started_process out;
  std::wstring full = find_program(spec);
  if (full.empty()) {
    out.status = start_status::not_found;
    return out;
  }
  std::wstring command = widen(windows_command_line(spec.program, spec.args));
  std::wstring cwd = widen(working_folder);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessW(full.c_str(), command.data(), nullptr, nullptr, FALSE,
                        spec.creation_flags | CREATE_UNICODE_ENVIRONMENT,
                        nullptr, cwd.c_str(), &si, &pi)) {
    out.error = os_error_text(static_cast<int>(::GetLastError()));
    return out;
  }
  ::CloseHandle(pi.hThread);
  out.status = start_status::started;
  out.handle = reinterpret_cast<std::intptr_t>(pi.hProcess);
  return out;
}

void wait_for_process(std::intptr_t handle) {
  HANDLE h = reinterpret_cast<HANDLE>(handle);
  ::WaitForSingleObject(h, INFINITE);
  ::CloseHandle(h);
}

} // namespace quillfern::platform
