#pragma once
// Loopback TCP sockets for test servers, the same calls on every system.

#include <cstddef>
#include <cstdint>

namespace quillfern::testing::socket {

using handle = std::intptr_t;
inline constexpr handle invalid = -1;

/// A listening socket on 127.0.0.1 with a port the system picks.
handle listen_loopback(int &port);
/// A connection waiting on `listener` within `ms`, or `invalid`.
handle accept_within(handle listener, int ms);
/// Bytes received (0 at the end, negative on failure).
long receive(handle s, char *data, std::size_t size);
/// Bytes sent (negative on failure); never raises a signal.
long send(handle s, const char *data, std::size_t size);
void close(handle s);

} // namespace quillfern::testing::socket
