// Starts the installer as the current user: CreateProcessW never elevates, so
// a per-user installer runs and one that asks for elevation fails with the
// system's text. It runs in its own folder, not in this program's, which it
// is about to replace.

#include "platform/installer.hpp"

#include <windows.h>

#include "platform/file_system.hpp"
#include "platform/process.hpp"
#include "wide_text.hpp"

namespace quillfern::platform {

result<installer_outcome> run_installer(const std::filesystem::path &installer,
                                        const std::vector<std::string> &args,
                                        const std::filesystem::path &) {
  const std::wstring program = installer.wstring();
  std::wstring command =
      win32::widen(windows_command_line(win32::narrow(program), args));
  const std::wstring folder = installer.parent_path().wstring();
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr,
                        FALSE, CREATE_UNICODE_ENVIRONMENT, nullptr,
                        folder.c_str(), &si, &pi))
    return fail("Could not start the installer: " +
                os_error_text(static_cast<int>(::GetLastError())));
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  return installer_outcome::started;
}

} // namespace quillfern::platform
