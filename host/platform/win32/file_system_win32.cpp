#include "platform/file_system.hpp"

#include <windows.h>

#include "platform/path_text.hpp"
#include "wide_text.hpp"

namespace quillfern::platform {

namespace {

using win32::handle_guard;
using win32::narrow;
using win32::widen;

failure os_failure(DWORD code) {
  return fail(os_error_text(static_cast<int>(code)));
}
failure last_failure() { return os_failure(::GetLastError()); }

bool has_nul(const std::string &path) {
  return path.find('\0') != std::string::npos;
}

constexpr DWORD share_all =
    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

DWORD attributes(const std::wstring &path) {
  return ::GetFileAttributesW(path.c_str());
}

void remove_wide(const std::wstring &path) {
  DWORD attr = attributes(path);
  if (attr == INVALID_FILE_ATTRIBUTES)
    return;
  if ((attr & FILE_ATTRIBUTE_DIRECTORY) &&
      !(attr & FILE_ATTRIBUTE_REPARSE_POINT)) {
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW((path + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        std::wstring name = data.cFileName;
        if (name != L"." && name != L"..")
          remove_wide(path + L"\\" + name);
      } while (::FindNextFileW(find, &data));
      ::FindClose(find);
    }
  }
  if (attr & FILE_ATTRIBUTE_READONLY)
    ::SetFileAttributesW(path.c_str(), attr & ~FILE_ATTRIBUTE_READONLY);
  // A junction or folder link is removed as a folder, never entered.
  if (attr & FILE_ATTRIBUTE_DIRECTORY)
    ::RemoveDirectoryW(path.c_str());
  else
    ::DeleteFileW(path.c_str());
}

} // namespace

std::string os_error_text(int code) {
  wchar_t *buf = nullptr;
  DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER |
                                 FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, static_cast<DWORD>(code), 0,
                             reinterpret_cast<wchar_t *>(&buf), 0, nullptr);
  std::wstring text = n && buf ? std::wstring(buf, n) : L"Unknown error";
  ::LocalFree(buf);
  while (!text.empty() &&
         (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
    text.pop_back();
  return narrow(text) + " (os error " + std::to_string(code) + ")";
}

result<file_meta> metadata(const std::string &path) {
  if (has_nul(path))
    return os_failure(ERROR_INVALID_NAME);
  handle_guard h(::CreateFileW(widen(path).c_str(), 0, share_all, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                               nullptr));
  if (!h.valid())
    return last_failure();
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(h.get(), &info))
    return last_failure();
  file_meta meta;
  meta.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                  ? file_kind::folder
                  : file_kind::file;
  meta.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) |
              info.nFileSizeLow;
  meta.modified = stamp_from_filetime(
      (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
      info.ftLastWriteTime.dwLowDateTime);
  return meta;
}

result<std::string> read_at_most(const std::string &path, std::size_t limit) {
  if (has_nul(path))
    return os_failure(ERROR_INVALID_NAME);
  handle_guard h(::CreateFileW(widen(path).c_str(), GENERIC_READ, share_all,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                               nullptr));
  if (!h.valid())
    return last_failure();
  std::string out;
  constexpr std::size_t chunk = 64 * 1024;
  while (out.size() < limit) {
    std::size_t old = out.size();
    DWORD want = static_cast<DWORD>(std::min(chunk, limit - old));
    out.resize(old + want);
    DWORD got = 0;
    if (!::ReadFile(h.get(), out.data() + old, want, &got, nullptr)) {
      DWORD err = ::GetLastError();
      out.resize(old);
      if (err == ERROR_BROKEN_PIPE || err == ERROR_HANDLE_EOF)
        break;
      return os_failure(err);
    }
    out.resize(old + got);
    if (got == 0)
      break;
  }
  return out;
}

result<void> write_file(const std::string &path, std::string_view bytes) {
  if (has_nul(path))
    return os_failure(ERROR_INVALID_NAME);
  HANDLE h = ::CreateFileW(widen(path).c_str(), GENERIC_WRITE, 0, nullptr,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return last_failure();
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD want = static_cast<DWORD>(
        std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD wrote = 0;
    if (!::WriteFile(h, bytes.data() + done, want, &wrote, nullptr)) {
      DWORD err = ::GetLastError();
      ::CloseHandle(h);
      return os_failure(err);
    }
    done += wrote;
  }
  if (!::CloseHandle(h))
    return last_failure();
  return {};
}

result<void> make_folders(const std::string &path) {
  if (has_nul(path))
    return os_failure(ERROR_INVALID_NAME);
  std::wstring wide = widen(path);
  if (::CreateDirectoryW(wide.c_str(), nullptr))
    return {};
  DWORD err = ::GetLastError();
  if (err == ERROR_ALREADY_EXISTS) {
    DWORD attr = attributes(wide);
    if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY))
      return {};
    return os_failure(err);
  }
  if (err != ERROR_PATH_NOT_FOUND)
    return os_failure(err);
  auto parent = parent_folder(path, true);
  if (!parent)
    return os_failure(err);
  if (auto made = make_folders(*parent); !made)
    return made;
  if (::CreateDirectoryW(wide.c_str(), nullptr) ||
      ::GetLastError() == ERROR_ALREADY_EXISTS)
    return {};
  return last_failure();
}

std::vector<std::string> folder_entries(const std::string &path) {
  std::vector<std::string> names;
  if (has_nul(path))
    return names;
  std::wstring wide = widen(path);
  DWORD attr = attributes(wide);
  if (attr == INVALID_FILE_ATTRIBUTES ||
      (attr & FILE_ATTRIBUTE_REPARSE_POINT) ||
      !(attr & FILE_ATTRIBUTE_DIRECTORY))
    return names;
  WIN32_FIND_DATAW data;
  HANDLE find = ::FindFirstFileW((wide + L"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE)
    return names;
  do {
    std::wstring name = data.cFileName;
    if (name != L"." && name != L"..")
      names.push_back(narrow(name));
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
  return names;
}

void remove_tree(const std::string &path) {
  if (!has_nul(path))
    remove_wide(widen(path));
}

bool has_execute_bit(const std::string &) { return false; }

result<void> mark_downloaded(const std::string &path) {
  // Zone 3: the internet. The system then warns before starting the file.
  return write_file(path + ":Zone.Identifier",
                    "[ZoneTransfer]\r\nZoneId=3\r\n");
}

std::string temp_folder() {
  wchar_t buf[MAX_PATH + 2];
  DWORD n = ::GetTempPathW(MAX_PATH + 2, buf);
  return narrow(std::wstring_view(buf, n));
}

std::string current_folder() {
  DWORD n = ::GetCurrentDirectoryW(0, nullptr);
  std::wstring buf(n, L'\0');
  n = ::GetCurrentDirectoryW(n, buf.data());
  buf.resize(n);
  return narrow(buf);
}

std::string lower_case(std::string_view text) {
  std::wstring wide = widen(text);
  if (wide.empty())
    return {};
  int n = ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, wide.c_str(),
                          static_cast<int>(wide.size()), nullptr, 0, nullptr,
                          nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, wide.c_str(),
                  static_cast<int>(wide.size()), out.data(), n, nullptr,
                  nullptr, 0);
  return narrow(out);
}

} // namespace quillfern::platform
