/*
 * Finds unused loopback ports and probes whether a server accepts stream connections. The two port
 * finders share one bind-and-read-back helper and the two probes one connect helper. Each socket
 * is closed before its helper returns, which frees a found port for the server to bind.
 */
#include "support/local_sockets.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace duv::testing {
namespace {

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

template <typename Address>
bool Connects(int family, const Address& address) {
  const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

int FreePort(int type) {
  const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  // Port 0 makes bind pick a free one; getsockname then writes the pick into `address`. If either
  // call fails, `port` stays 0.
  sockaddr_in address = Loopback(0);
  socklen_t length = sizeof address;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  ::close(fd);
  return port;
}

}  // namespace

int FreeLoopbackPort() { return FreePort(SOCK_STREAM); }

int FreeLoopbackUdpPort() { return FreePort(SOCK_DGRAM); }

bool LoopbackPortAnswers(int port) { return Connects(AF_INET, Loopback(port)); }

bool LocalSocketAnswers(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The zeroed struct and the one byte held back keep sun_path null-terminated.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  return Connects(AF_UNIX, address);
}

}  // namespace duv::testing
