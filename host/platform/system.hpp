#pragma once
/// \file
/// Small services of the running system: its name, random bytes, the
/// current thread's name, a file made only when none exists, and the
/// current call stack.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.hpp"

namespace quillfern::platform {

/// The program's arguments as UTF-8, program first: `argv` on POSIX; on
/// Windows the wide command line split by the system's rules (`argv` there
/// is in the ANSI code page).
std::vector<std::string> program_arguments(int argc, char **argv);

/// "windows" or "linux".
std::string_view os_name();

/// Fills `out` from the system's random source; the failure carries the
/// system's description.
result<void> random_bytes(unsigned char *out, std::size_t size);

/// The name the system keeps for the calling thread, or nullopt.
std::optional<std::string> current_thread_name();

/// Creates `path` only when nothing of that name exists (readable by this
/// user only where the system has such a mode) and writes `bytes`. Of two
/// callers at once, one wins; the other fails.
result<void> write_new_file(const std::string &path, std::string_view bytes);

struct stack_frame {
  /// Demangled name; "<unknown>" where the system cannot tell (Windows
  /// builds carry no symbol names here).
  std::string function;
  std::optional<std::string> file;
  std::uint32_t line = 0;
  /// A further function of the previous frame's address (inlined call).
  bool inlined = false;
};

/// The calling thread's stack, innermost first, at most `limit` frames.
std::vector<stack_frame> capture_stack(std::size_t limit);

} // namespace quillfern::platform
