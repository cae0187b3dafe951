// A stand-in for the installed program in the installer's tests. It appends
// "started <version>" to the file named by QF_STANDIN_LOG, runs until the file
// named by QF_STANDIN_QUIT exists, then appends "ended <version>". Should its
// own file change while it runs, it appends "replaced while running".

#include <windows.h>

#include <string>

#ifndef QF_STANDIN_VERSION
#define QF_STANDIN_VERSION "0.0.0"
#endif

namespace {

std::wstring env(const wchar_t *name) {
  wchar_t value[MAX_PATH * 2];
  DWORD n = ::GetEnvironmentVariableW(name, value, MAX_PATH * 2);
  return n && n < MAX_PATH * 2 ? std::wstring(value, n) : std::wstring();
}

void log_line(const std::wstring &log, const std::string &line) {
  HANDLE h = ::CreateFileW(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return;
  std::string text = line + "\n";
  DWORD wrote = 0;
  ::WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &wrote, nullptr);
  ::CloseHandle(h);
}

// Size and last write time: what changes when the file is written over.
std::string stamp(const std::wstring &path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
    return "missing";
  return std::to_string(data.nFileSizeLow) + ":" + std::to_string(data.nFileSizeHigh) + ":" +
         std::to_string(data.ftLastWriteTime.dwLowDateTime) + ":" +
         std::to_string(data.ftLastWriteTime.dwHighDateTime);
}

} // namespace

int main() {
  const std::wstring log = env(L"QF_STANDIN_LOG"), quit = env(L"QF_STANDIN_QUIT");
  if (log.empty() || quit.empty())
    return 2;
  wchar_t self[MAX_PATH * 2];
  DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH * 2);
  const std::wstring exe(self, n);
  const std::string first = stamp(exe);
  const std::string version = QF_STANDIN_VERSION;
  log_line(log, "started " + version);
  bool replaced = false;
  while (::GetFileAttributesW(quit.c_str()) == INVALID_FILE_ATTRIBUTES) {
    if (!replaced && stamp(exe) != first) {
      replaced = true;
      log_line(log, "replaced while running");
    }
    ::Sleep(50);
  }
  log_line(log, "ended " + version);
  return 0;
}
