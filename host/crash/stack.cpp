// The current thread's stack as text.

#include "crash.hpp"

#include <cstdio>

#include "platform/system.hpp"

namespace quillfern::crash {

std::string capture_backtrace() {
  std::string out;
  std::size_t number = 0;
  for (const auto &frame : platform::capture_stack(200)) {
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
