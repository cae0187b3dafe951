// A stand-in for a program the host starts (a terminal, an installer):
// writes its command line and working folder (UTF-8, one a line) to the file
// named by QF_LAUNCH_OUT, then ends.

#include <windows.h>

#include <string>

namespace {

std::string utf8(const std::wstring &s) {
  int n = ::WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0,
                                nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n,
                        nullptr, nullptr);
  return out;
}

} // namespace

int main() {
  wchar_t target[MAX_PATH * 2];
  if (!::GetEnvironmentVariableW(L"QF_LAUNCH_OUT", target, MAX_PATH * 2))
    return 2;
  wchar_t cwd[MAX_PATH * 2];
  DWORD n = ::GetCurrentDirectoryW(MAX_PATH * 2, cwd);
  std::string text = utf8(::GetCommandLineW()) + "\n" + utf8(std::wstring(cwd, n)) + "\n";
  // Written whole under a temporary name, then renamed: the test never reads
  // half a file.
  std::wstring part = std::wstring(target) + L".part";
  HANDLE h = ::CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return 3;
  DWORD wrote = 0;
  ::WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &wrote, nullptr);
  ::CloseHandle(h);
  return ::MoveFileExW(part.c_str(), target, MOVEFILE_REPLACE_EXISTING) ? 0 : 4;
}
