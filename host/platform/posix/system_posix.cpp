#include "platform/system.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include <cxxabi.h>
#include <dlfcn.h>

#if defined(QF_HAVE_LIBBACKTRACE)
extern "C" {
// The interface of GCC's libbacktrace (its header is not installed).
struct backtrace_state;
typedef void (*backtrace_error_callback)(void *data, const char *msg, int errnum);
typedef int (*backtrace_full_callback)(void *data, std::uintptr_t pc, const char *filename,
                                       int lineno, const char *function);
struct backtrace_state *backtrace_create_state(const char *filename, int threaded,
                                               backtrace_error_callback error_callback,
                                               void *data);
int backtrace_full(struct backtrace_state *state, int skip, backtrace_full_callback callback,
                   backtrace_error_callback error_callback, void *data);
typedef int (*backtrace_simple_callback)(void *data, std::uintptr_t pc);
int backtrace_simple(struct backtrace_state *state, int skip, backtrace_simple_callback callback,
                     backtrace_error_callback error_callback, void *data);
int backtrace_pcinfo(struct backtrace_state *state, std::uintptr_t pc,
                     backtrace_full_callback callback, backtrace_error_callback error_callback,
                     void *data);
}
#else
#include <execinfo.h>
#endif

#include "platform/file_system.hpp"
#include "platform/throw_trace.hpp"

namespace quillfern::platform {

namespace {

std::string demangle(const char *name) {
  if (!name)
    return "<unknown>";
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> plain(
      abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
  return status == 0 && plain ? std::string(plain.get()) : std::string(name);
}

#if defined(QF_HAVE_LIBBACKTRACE)
struct walk {
  std::vector<stack_frame> frames;
  std::size_t limit = 0;
  std::size_t count = 0;
  std::uintptr_t last_pc = 0;
};

void on_error(void *, const char *, int) {}

int on_frame(void *data, std::uintptr_t pc, const char *file, int line, const char *fn) {
  auto *w = static_cast<walk *>(data);
  Dl_info info{};
  if (!fn && ::dladdr(reinterpret_cast<void *>(pc), &info))
    fn = info.dli_sname; // libraries without debug information
  stack_frame frame{demangle(fn), std::nullopt, 0, !w->frames.empty() && pc == w->last_pc};
  if (!frame.inlined)
    ++w->count;
  if (file && line > 0) {
    frame.file = file;
    frame.line = static_cast<std::uint32_t>(line);
  }
  w->frames.push_back(std::move(frame));
  w->last_pc = pc;
  return w->count >= w->limit ? 1 : 0;
}

backtrace_state *shared_state() {
  static backtrace_state *state = backtrace_create_state(nullptr, 1, on_error, nullptr);
  return state;
}
#endif

} // namespace

std::vector<std::string> program_arguments(int argc, char **argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::string_view os_name() { return "linux"; }

result<void> random_bytes(unsigned char *out, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    ssize_t n = ::getrandom(out + got, size - got, 0);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return fail(os_error_text(errno));
    }
    got += static_cast<std::size_t>(n);
  }
  return {};
}

std::optional<std::string> current_thread_name() {
  char name[64] = {0};
  if (pthread_getname_np(pthread_self(), name, sizeof name) == 0 && name[0])
    return std::string(name);
  return std::nullopt;
}

result<void> write_new_file(const std::string &path, std::string_view bytes) {
  if (path.find('\0') != std::string::npos)
    return fail(os_error_text(EINVAL));
  int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0)
    return fail(os_error_text(errno));
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      int err = errno;
      ::close(fd);
      return fail(os_error_text(err));
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0)
    return fail(os_error_text(errno));
  return {};
}

std::vector<stack_frame> capture_stack(std::size_t limit) {
#if defined(QF_HAVE_LIBBACKTRACE)
  walk w;
  w.limit = limit;
  if (auto *state = shared_state())
    backtrace_full(state, 0, on_frame, on_error, &w);
  return std::move(w.frames);
#else
  void *addresses[256];
  int n = ::backtrace(addresses, static_cast<int>(std::min<std::size_t>(limit, 256)));
  std::vector<stack_frame> frames;
  for (int i = 0; i < n; ++i) {
    Dl_info info{};
    const char *name = ::dladdr(addresses[i], &info) ? info.dli_sname : nullptr;
    frames.push_back(stack_frame{demangle(name), std::nullopt, 0, false});
  }
  return frames;
#endif
}

namespace detail {

#if defined(QF_HAVE_LIBBACKTRACE)
namespace {
struct address_walk {
  void **out;
  std::size_t max;
  std::size_t count = 0;
};
int on_address(void *data, std::uintptr_t pc) {
  auto *w = static_cast<address_walk *>(data);
  w->out[w->count++] = reinterpret_cast<void *>(pc);
  return w->count >= w->max ? 1 : 0;
}
} // namespace

std::size_t capture_addresses(void **out, std::size_t max) noexcept {
  address_walk w{out, max};
  if (max == 0)
    return 0;
  if (auto *state = shared_state())
    backtrace_simple(state, 0, on_address, on_error, &w);
  return w.count;
}

std::vector<stack_frame> describe_addresses(void *const *addresses, std::size_t count,
                                            std::size_t limit) {
  walk w;
  w.limit = limit;
  auto *state = shared_state();
  for (std::size_t i = 0; i < count && w.count < limit; ++i) {
    auto pc = reinterpret_cast<std::uintptr_t>(addresses[i]);
    std::size_t before = w.frames.size();
    if (state)
      backtrace_pcinfo(state, pc, on_frame, on_error, &w);
    if (w.frames.size() == before)
      on_frame(&w, pc, nullptr, 0, nullptr);
    // The next address starts a frame of its own even when it repeats.
    w.last_pc = 0;
  }
  return std::move(w.frames);
}
#else
std::size_t capture_addresses(void **out, std::size_t max) noexcept {
  int n = ::backtrace(out, static_cast<int>(std::min<std::size_t>(max, 256)));
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

std::vector<stack_frame> describe_addresses(void *const *addresses, std::size_t count,
                                            std::size_t limit) {
  std::vector<stack_frame> frames;
  for (std::size_t i = 0; i < count && frames.size() < limit; ++i) {
    Dl_info info{};
    const char *name = ::dladdr(addresses[i], &info) ? info.dli_sname : nullptr;
    frames.push_back(stack_frame{demangle(name), std::nullopt, 0, false});
  }
  return frames;
}
#endif

} // namespace detail

} // namespace quillfern::platform
