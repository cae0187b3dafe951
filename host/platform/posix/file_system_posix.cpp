#include "platform/file_system.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace quillfern::platform {

namespace {

// GNU and XSI strerror_r differ in their return type.
[[maybe_unused]] const char *pick_message(const char *gnu, const char *) {
  return gnu;
}
[[maybe_unused]] const char *pick_message(int xsi, const char *buf) {
  return xsi == 0 ? buf : "Unknown error";
}

failure os_failure(int code) { return fail(os_error_text(code)); }

bool has_nul(const std::string &path) {
  return path.find('\0') != std::string::npos;
}

class fd_guard {
public:
  explicit fd_guard(int fd) : m_fd(fd) {}
  ~fd_guard() {
    if (m_fd >= 0)
      ::close(m_fd);
  }
  fd_guard(const fd_guard &) = delete;
  fd_guard &operator=(const fd_guard &) = delete;
  int get() const { return m_fd; }
  int release() { return std::exchange(m_fd, -1); }

private:
  int m_fd;
};

void remove_at(int dir_fd, const char *name) {
  struct stat st {};
  if (::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
    return;
  if (!S_ISDIR(st.st_mode)) {
    ::unlinkat(dir_fd, name, 0);
    return;
  }
  int fd =
      ::openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    if (DIR *dir = ::fdopendir(fd)) {
      while (dirent *e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") != 0 &&
            std::strcmp(e->d_name, "..") != 0)
          remove_at(::dirfd(dir), e->d_name);
      }
      ::closedir(dir);
    } else {
      ::close(fd);
    }
  }
  ::unlinkat(dir_fd, name, AT_REMOVEDIR);
}

} // namespace

std::string os_error_text(int code) {
  char buf[256] = {};
  const char *text = pick_message(::strerror_r(code, buf, sizeof buf), buf);
  return std::string(text) + " (os error " + std::to_string(code) + ")";
}

result<file_meta> metadata(const std::string &path) {
  if (has_nul(path))
    return os_failure(EINVAL);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    return os_failure(errno);
  file_meta meta;
  meta.kind = S_ISREG(st.st_mode)   ? file_kind::file
              : S_ISDIR(st.st_mode) ? file_kind::folder
                                    : file_kind::other;
  meta.size = static_cast<std::uint64_t>(st.st_size);
  meta.modified = stamp_from_unix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  return meta;
}

result<std::string> read_at_most(const std::string &path, std::size_t limit) {
  if (has_nul(path))
    return os_failure(EINVAL);
  // Non-blocking open so that a pipe without a writer does not hang here.
  fd_guard fd(
      ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.get() < 0)
    return os_failure(errno);
  int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags >= 0)
    ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  std::string out;
  constexpr std::size_t chunk = 64 * 1024;
  while (out.size() < limit) {
    std::size_t old = out.size();
    std::size_t want = std::min(chunk, limit - old);
    out.resize(old + want);
    ssize_t n = ::read(fd.get(), out.data() + old, want);
    if (n < 0) {
      int err = errno;
      out.resize(old);
      if (err == EINTR)
        continue;
      return os_failure(err);
    }
    out.resize(old + static_cast<std::size_t>(n));
    if (n == 0)
      break;
  }
  return out;
}

result<void> write_file(const std::string &path, std::string_view bytes) {
  if (has_nul(path))
    return os_failure(EINVAL);
  int fd = ::open(path.c_str(),
                  O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0)
    return os_failure(errno);
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      int err = errno;
      ::close(fd);
      return os_failure(err);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0)
    return os_failure(errno);
  return {};
}

result<void> make_folders(const std::string &path) {
  if (has_nul(path))
    return os_failure(EINVAL);
  if (::mkdir(path.c_str(), 0700) == 0)
    return {};
  int err = errno;
  if (err == EEXIST) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      return {};
    return os_failure(EEXIST);
  }
  if (err != ENOENT)
    return os_failure(err);
  std::size_t end = path.find_last_not_of('/');
  std::size_t cut = end == std::string::npos ? end : path.rfind('/', end);
  if (cut == std::string::npos || cut == 0)
    return os_failure(err);
  if (auto parent = make_folders(path.substr(0, cut)); !parent)
    return parent;
  if (::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST)
    return {};
  return os_failure(errno);
}

std::vector<std::string> folder_entries(const std::string &path) {
  std::vector<std::string> names;
  if (has_nul(path))
    return names;
  int fd =
      ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    return names;
  DIR *dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return names;
  }
  while (dirent *e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
      names.emplace_back(e->d_name);
  }
  ::closedir(dir);
  return names;
}

void remove_tree(const std::string &path) {
  if (!has_nul(path))
    remove_at(AT_FDCWD, path.c_str());
}

bool has_execute_bit(const std::string &path) {
  struct stat st {};
  return !has_nul(path) && ::stat(path.c_str(), &st) == 0 &&
         S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0;
}

result<void> mark_downloaded(const std::string &) { return {}; }

std::string temp_folder() {
  const char *dir = std::getenv("TMPDIR");
  return dir && *dir ? dir : "/tmp";
}

std::string current_folder() {
  std::string buf(4096, '\0');
  while (!::getcwd(buf.data(), buf.size())) {
    if (errno != ERANGE)
      return {};
    buf.resize(buf.size() * 2);
  }
  buf.resize(std::strlen(buf.c_str()));
  return buf;
}

std::string lower_case(std::string_view text) {
  std::string out;
  icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

} // namespace quillfern::platform
