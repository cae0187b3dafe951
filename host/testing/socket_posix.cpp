#include "socket.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quillfern::testing::socket {

handle listen_loopback(int &port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
  ::listen(fd, 64);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}

handle accept_within(handle listener, int ms) {
  pollfd p{static_cast<int>(listener), POLLIN, 0};
  if (::poll(&p, 1, ms) <= 0)
    return invalid;
  int client = ::accept(static_cast<int>(listener), nullptr, nullptr);
  return client < 0 ? invalid : client;
}

long receive(handle s, char *data, std::size_t size) {
  return static_cast<long>(::recv(static_cast<int>(s), data, size, 0));
}

long send(handle s, const char *data, std::size_t size) {
  return static_cast<long>(::send(static_cast<int>(s), data, size, MSG_NOSIGNAL));
}

void close(handle s) { ::close(static_cast<int>(s)); }

} // namespace quillfern::testing::socket
