#pragma once
// A read-only stream over part of a file, read as the web view asks for it,
// so that a range answer holds only its slice and nothing is read up front.

#include <windows.h>
#include <objidl.h>

#include <cstdint>
#include <string>

namespace quillfern::shell::win32 {

/// Opens `path` (shared for reading and writing) and gives a stream of
/// `length` bytes from `offset`; null when the file cannot be opened.
IStream *open_slice_stream(const std::wstring &path, std::uint64_t offset,
                           std::uint64_t length);

} // namespace quillfern::shell::win32
