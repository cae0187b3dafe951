// Capturing the current thread's stack as text.

#include "crash.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <memory>

#if defined(QF_HAVE_LIBBACKTRACE)
#include <cxxabi.h>
#include <dlfcn.h>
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
}
#elif defined(_WIN32)
#include <windows.h>
#else
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#endif

namespace quillfern::crash {

namespace {

void add_frame_line(std::string &out, std::size_t number, const std::string &name) {
  char head[32];
  std::snprintf(head, sizeof head, "%4zu: ", number);
  out += head;
  out += name;
  out += '\n';
}

[[maybe_unused]] void add_location(std::string &out, const char *file, int line) {
  // Line tables carry no column; 0 stands for an unknown column.
  out += "             at ";
  out += file;
  out += ':';
  out += std::to_string(line);
  out += ":0\n";
}

#if !defined(_WIN32)
std::string demangle(const char *name) {
  if (!name)
    return "<unknown>";
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> plain(
      abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
  return status == 0 && plain ? std::string(plain.get()) : std::string(name);
}
#endif

#if defined(QF_HAVE_LIBBACKTRACE)
struct walk {
  std::string out;
  std::size_t number = 0;
  std::uintptr_t last_pc = 0;
  bool any = false;
};

void on_error(void *, const char *, int) {}

int on_frame(void *data, std::uintptr_t pc, const char *file, int line, const char *fn) {
  auto *w = static_cast<walk *>(data);
  Dl_info info{};
  if (!fn && ::dladdr(reinterpret_cast<void *>(pc), &info))
    fn = info.dli_sname; // libraries without debug information
  if (w->any && pc == w->last_pc) {
    // A further function of the same frame: the caller of an inlined call.
    w->out += "      " + demangle(fn) + "\n";
  } else {
    add_frame_line(w->out, w->number++, demangle(fn));
  }
  if (file && line > 0)
    add_location(w->out, file, line);
  w->last_pc = pc;
  w->any = true;
  return w->number >= 200 ? 1 : 0;
}

backtrace_state *shared_state() {
  static backtrace_state *state = backtrace_create_state(nullptr, 1, on_error, nullptr);
  return state;
}
#endif

} // namespace

std::string capture_backtrace() {
#if defined(QF_HAVE_LIBBACKTRACE)
  walk w;
  if (auto *state = shared_state())
    backtrace_full(state, 0, on_frame, on_error, &w);
  return w.out;
#elif defined(_WIN32)
  void *frames[128];
  USHORT n = RtlCaptureStackBackTrace(0, 128, frames, nullptr);
  std::string out;
  for (USHORT i = 0; i < n; ++i)
    add_frame_line(out, i, "<unknown>");
  return out;
#else
  void *frames[128];
  int n = ::backtrace(frames, 128);
  std::string out;
  for (int i = 0; i < n; ++i) {
    Dl_info info{};
    const char *name = ::dladdr(frames[i], &info) ? info.dli_sname : nullptr;
    add_frame_line(out, static_cast<std::size_t>(i), demangle(name));
  }
  return out;
#endif
}

} // namespace quillfern::crash
