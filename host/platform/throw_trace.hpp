#pragma once
/// \file
/// Where exceptions were thrown. Each system's throw hook records the stack
/// of the throwing thread, so that a failure reported from a handler names
/// the code that failed rather than the handler.

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/system.hpp"

namespace quillfern::platform {

/// Called by the throw hook with the thrown object. Never throws and never
/// allocates.
void note_throw(void *object) noexcept;

/// The stack recorded when the exception now being handled on this thread
/// was thrown, innermost first, at most `limit` frames. nullopt outside a
/// handler, for an exception thrown on another thread, or where the hook is
/// left out.
std::optional<std::vector<stack_frame>> current_exception_stack(std::size_t limit);

/// False in builds that leave the throw hook out (sanitizer runtimes that
/// take the same symbol).
bool throw_stacks_recorded() noexcept;

namespace detail {
/// Code addresses of the calling thread's frames, innermost first.
std::size_t capture_addresses(void **out, std::size_t max) noexcept;
/// Functions, files and lines of addresses from `capture_addresses`.
std::vector<stack_frame> describe_addresses(void *const *addresses, std::size_t count,
                                            std::size_t limit);
} // namespace detail

} // namespace quillfern::platform
