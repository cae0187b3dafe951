#pragma once
// UTF-8 and the system's UTF-16 text.

#include <string>
#include <string_view>
#include <windows.h>

namespace quillfern::platform::win32 {

inline std::wstring widen(std::string_view s) {
  if (s.empty())
    return {};
  int n = ::MultiByteToWideChar(CP_UTF8, 0, s.data(),
                                static_cast<int>(s.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()),
                        out.data(), n);
  return out;
}

/// Unpaired surrogates become U+FFFD.
inline std::string narrow(std::wstring_view s) {
  if (s.empty())
    return {};
  int n =
      ::WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()),
                            nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()),
                        out.data(), n, nullptr, nullptr);
  return out;
}

class handle_guard {
public:
  explicit handle_guard(HANDLE h) : m_h(h) {}
  ~handle_guard() {
    if (valid())
      ::CloseHandle(m_h);
  }
  handle_guard(const handle_guard &) = delete;
  handle_guard &operator=(const handle_guard &) = delete;
  bool valid() const { return m_h && m_h != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return m_h; }
  HANDLE release() {
    HANDLE h = m_h;
    m_h = nullptr;
    return h;
  }

private:
  HANDLE m_h;
};

} // namespace quillfern::platform::win32
