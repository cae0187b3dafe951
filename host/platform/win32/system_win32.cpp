#include "platform/system.hpp"

#include <windows.h>
#include <bcrypt.h>
#include <shellapi.h>
// After windows.h.
#include <dbghelp.h>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/file_system.hpp"
#include "platform/throw_trace.hpp"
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
  std::size_t n = detail::capture_addresses(frames, std::min<std::size_t>(limit, 128));
  return detail::describe_addresses(frames, n, limit);
}

namespace detail {

std::size_t capture_addresses(void **out, std::size_t max) noexcept {
  return ::RtlCaptureStackBackTrace(0, static_cast<ULONG>(std::min<std::size_t>(max, 62)), out,
                                    nullptr);
}

namespace {

std::string demangle(const char *name) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> plain(
      abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
  return status == 0 && plain ? std::string(plain.get()) : std::string(name);
}

// DbgHelp is not safe to call from two threads at once.
std::mutex g_symbols_mutex;

HANDLE symbols() {
  static HANDLE process = [] {
    HANDLE self = ::GetCurrentProcess();
    ::SymSetOptions(SYMOPT_DEFERRED_LOADS | SYMOPT_LOAD_LINES | SYMOPT_FAIL_CRITICAL_ERRORS);
    return ::SymInitializeW(self, nullptr, TRUE) ? self : nullptr;
  }();
  return process;
}

} // namespace

std::vector<stack_frame> describe_addresses(void *const *addresses, std::size_t count,
                                            std::size_t limit) {
  std::vector<stack_frame> frames;
  std::lock_guard lock(g_symbols_mutex);
  HANDLE process = symbols();
  for (std::size_t i = 0; i < count && frames.size() < limit; ++i) {
    // A return address: the call is the byte before it.
    DWORD64 at = reinterpret_cast<DWORD64>(addresses[i]) - 1;
    stack_frame frame{"<unknown>", std::nullopt, 0, false};
    alignas(SYMBOL_INFO) char buffer[sizeof(SYMBOL_INFO) + MAX_SYM_NAME];
    auto *symbol = reinterpret_cast<SYMBOL_INFO *>(buffer);
    symbol->SizeOfStruct = sizeof(SYMBOL_INFO);
    symbol->MaxNameLen = MAX_SYM_NAME;
    DWORD64 offset = 0;
    if (process && ::SymFromAddr(process, at, &offset, symbol) && symbol->Name[0])
      frame.function = demangle(symbol->Name);
    IMAGEHLP_LINE64 line{};
    line.SizeOfStruct = sizeof line;
    DWORD column = 0;
    if (process && ::SymGetLineFromAddr64(process, at, &column, &line) && line.FileName) {
      frame.file = line.FileName;
      frame.line = line.LineNumber;
    }
    frames.push_back(std::move(frame));
  }
  return frames;
}

} // namespace detail

} // namespace quillfern::platform
