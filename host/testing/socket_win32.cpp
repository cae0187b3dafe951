#include "socket.hpp"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <mutex>

namespace quillfern::testing::socket {

namespace {

void start_winsock() {
  static std::once_flag once;
  std::call_once(once, [] {
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
  });
}

SOCKET native(handle s) { return static_cast<SOCKET>(s); }

} // namespace

handle listen_loopback(int &port) {
  start_winsock();
  SOCKET fd = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  // Windows' SO_REUSEADDR would let another program take the port: not set.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
  ::listen(fd, 64);
  int len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
  port = ntohs(addr.sin_port);
  return static_cast<handle>(fd);
}

handle accept_within(handle listener, int ms) {
  WSAPOLLFD p{native(listener), POLLRDNORM, 0};
  if (::WSAPoll(&p, 1, ms) <= 0)
    return invalid;
  SOCKET client = ::accept(native(listener), nullptr, nullptr);
  return client == INVALID_SOCKET ? invalid : static_cast<handle>(client);
}

long receive(handle s, char *data, std::size_t size) {
  int n = static_cast<int>(std::min<std::size_t>(size, 1 << 30));
  return ::recv(native(s), data, n, 0);
}

long send(handle s, const char *data, std::size_t size) {
  int n = static_cast<int>(std::min<std::size_t>(size, 1 << 30));
  return ::send(native(s), data, n, 0);
}

void close(handle s) { ::closesocket(native(s)); }

} // namespace quillfern::testing::socket
