#include "platform/system.hpp"

#include <windows.h>
#include <bcrypt.h>
#include <shellapi.h>

#include "platform/file_system.hpp"
#include "wide_text.hpp"

namespace quillfern::platform {

std::vector<std::string> program_arguments(int argc, char **argv) {
  int count = 0;
  LPWSTR *wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!wide)
    return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i)
    out.push_back(win32::narrow(wide[i]));
  ::LocalFree(wide);
  return out;
}

std::string_view os_name() { return "windows"; }

result<void> random_bytes(unsigned char *out, std::size_t size) {
  while (size > 0) {
    ULONG part = static_cast<ULONG>(std::min<std::size_t>(size, 1u << 30));
    NTSTATUS status = ::BCryptGenRandom(nullptr, out, part, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (status != 0)
      return fail("NTSTATUS " + std::to_string(static_cast<long>(status)));
    out += part;
    size -= part;
  }
  return {};
}

std::optional<std::string> current_thread_name() {
  // GetThreadDescription came with Windows 10 1607: looked up, not linked.
  using get_description = HRESULT(WINAPI *)(HANDLE, PWSTR *);
  static auto fn = reinterpret_cast<get_description>(reinterpret_cast<void *>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
  if (!fn)
    return std::nullopt;
  PWSTR text = nullptr;
  if (FAILED(fn(::GetCurrentThread(), &text)) || !text)
    return std::nullopt;
  std::string name = win32::narrow(text);
  ::LocalFree(text);
  if (name.empty())
    return std::nullopt;
  return name;
}

result<void> write_new_file(const std::string &path, std::string_view bytes) {
  if (path.find('\0') != std::string::npos)
    return fail(os_error_text(ERROR_INVALID_NAME));
  HANDLE h = ::CreateFileW(win32::widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return fail(os_error_text(static_cast<int>(::GetLastError())));
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD wrote = 0;
    if (!::WriteFile(h, bytes.data() + done, want, &wrote, nullptr)) {
      DWORD err = ::GetLastError();
      ::CloseHandle(h);
      return fail(os_error_text(static_cast<int>(err)));
    }
    done += wrote;
  }
  if (!::CloseHandle(h))
    return fail(os_error_text(static_cast<int>(::GetLastError())));
  return {};
}

std::vector<stack_frame> capture_stack(std::size_t limit) {
  void *frames[128];
  USHORT n = ::RtlCaptureStackBackTrace(0, static_cast<ULONG>(std::min<std::size_t>(limit, 128)),
                                        frames, nullptr);
  return std::vector<stack_frame>(n, stack_frame{"<unknown>", std::nullopt, 0, false});
}

} // namespace quillfern::platform
