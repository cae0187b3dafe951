#pragma once
/// \file
/// Unrecoverable internal errors. Every thread boundary runs its body through
/// `guarded`, which reports what escapes to the installed hook (the crash
/// recorder) instead of letting it end the process.

#include <functional>
#include <string_view>

namespace quillfern {

using fatal_hook =
    std::function<void(std::string_view thread, std::string_view message)>;

/// Replaces the hook; returns the previous one. The first hook writes the
/// failure to standard error. An empty message: a failure without a text.
fatal_hook set_fatal_hook(fatal_hook hook);
/// Calls the hook, if any. Never throws.
void report_fatal(std::string_view thread, std::string_view message) noexcept;

/// Runs `body`; an exception that escapes is reported and swallowed.
/// Returns false when that happened.
bool guarded(std::string_view thread, const std::function<void()> &body) noexcept;

} // namespace quillfern
