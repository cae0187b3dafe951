// The current thread's stack as text.

#include "crash.hpp"

#include <cstdio>

#include "platform/system.hpp"
#include "platform/throw_trace.hpp"

namespace quillfern::crash {

std::string capture_backtrace() {
  std::string out;
  std::size_t number = 0;
  // Inside a handler, the stack of the throw: the code that failed, not the
  // handler that caught it.
  auto frames = platform::current_exception_stack(200);
  if (!frames)
    frames = platform::capture_stack(200);
  for (const auto &frame : *frames) {
    if (frame.inlined) {
      // A further function of the same frame: the caller of an inlined call.
      out += "      " + frame.function + "\n";
    } else {
      char head[32];
      std::snprintf(head, sizeof head, "%4zu: ", number++);
      out += head;
      out += frame.function;
      out += '\n';
    }
    if (frame.file) {
      // Line tables carry no column; 0 stands for an unknown column.
      out += "             at " + *frame.file + ':' + std::to_string(frame.line) + ":0\n";
    }
  }
  return out;
}

} // namespace quillfern::crash
