/*
 * Turns HOST:PORT text into an address, binds a UDP socket to it or to a multicast group, and
 * hands over one datagram for each successful Receive. The constructor does all the setting up, so
 * a receiver that exists has a bound socket. Receive waits in ppoll, which changes the signal mask
 * for the wait alone: a caller that keeps its signals blocked learns of one as kSignal and is not
 * interrupted elsewhere.
 */
#include "duvlog_adif/udp_receiver.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "core/fatal_error.h"

namespace duv {
namespace {

// The largest UDP datagram.
constexpr std::size_t kLargestDatagram = 65536;

[[noreturn]] void Fail(const std::string& what, int error) {
  throw FatalError(Failure::ListenFailed, what, std::strerror(error));
}

}  // namespace

std::optional<UdpAddress> ParseUdpAddress(const std::string& text) {
  UdpAddress address;
  std::string_view port = text;
  if (const std::size_t colon = text.rfind(':'); colon != std::string::npos) {
    if (colon > 0) address.host = text.substr(0, colon);
    port = std::string_view(text).substr(colon + 1);
  }
  int number = 0;
  const auto [stop, error] = std::from_chars(port.data(), port.data() + port.size(), number);
  // from_chars stops at the first character that is no digit: "2237x" leaves stop short of the end
  // and is refused, as is "70000" by the range.
  if (port.empty() || error != std::errc() || stop != port.data() + port.size() || number < 1 ||
      number > 65535)
    return std::nullopt;
  address.port = number;
  in_addr parsed{};
  if (inet_pton(AF_INET, address.host.c_str(), &parsed) != 1) return std::nullopt;
  return address;
}

UdpReceiver::UdpReceiver(const UdpAddress& address, const std::string& group,
                         const std::vector<std::string>& interfaces)
    : port_(address.port) {
  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) Fail("a UDP socket", errno);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(static_cast<std::uint16_t>(address.port));
  const std::string where = (group.empty() ? address.host : group) + ":" + std::to_string(address.port);
  // No destructor runs when a constructor throws, so each failure from here on closes the socket
  // first.
  if (inet_pton(AF_INET, (group.empty() ? address.host : group).c_str(), &at.sin_addr) != 1) {
    ::close(fd_);
    throw FatalError(Failure::BadArguments, "", "'" + where + "' is no IPv4 address and port");
  }
  if (!group.empty()) {
    if (!IN_MULTICAST(ntohl(at.sin_addr.s_addr))) {
      ::close(fd_);
      throw FatalError(Failure::BadArguments, "",
                       "--multicast " + group + " is no multicast group (224.0.0.0 to 239.255.255.255)");
    }
    // A group's port is shared by every program that joins it.
    const int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  }
  // On Linux a socket bound to a group's own address gets what is sent to that group, not other
  // traffic on the port.
  if (::bind(fd_, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
    // Saved at once, since close may change errno.
    const int error = errno;
    ::close(fd_);
    if (error == EADDRINUSE) throw FatalError(Failure::PortInUse, std::to_string(address.port), where);
    Fail("UDP " + where, error);
  }
  if (!group.empty()) {
    const std::vector<std::string> names = interfaces.empty() ? std::vector<std::string>{"lo"} : interfaces;
    for (const std::string& name : names) {
      ip_mreqn join{};
      join.imr_multiaddr = at.sin_addr;
      join.imr_ifindex = static_cast<int>(if_nametoindex(name.c_str()));
      // Index 0 would leave the choice of interface to the kernel, so an unknown name must stop
      // here.
      if (join.imr_ifindex == 0) {
        ::close(fd_);
        throw FatalError(Failure::BadArguments, "",
                         "--interface " + name + " is no network interface of this machine");
      }
      if (::setsockopt(fd_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &join, sizeof join) != 0) {
        const int error = errno;
        ::close(fd_);
        std::string where = "the multicast group " + group;
        where.append(" on ").append(name);
        Fail(where, error);
      }
    }
  }
}

UdpReceiver::~UdpReceiver() {
  if (fd_ >= 0) ::close(fd_);
}

UdpReceiver::Wait UdpReceiver::Receive(std::string& bytes, int timeout_ms, const sigset_t& unblocked) {
  pollfd ready{fd_, POLLIN, 0};
  // 1500 ms becomes 1 s and 500,000,000 ns. A negative timeout passes a null pointer instead, and
  // the wait has no end.
  timespec limit{timeout_ms / 1000, static_cast<long>(timeout_ms % 1000) * 1'000'000};
  const int got = ::ppoll(&ready, 1, timeout_ms < 0 ? nullptr : &limit, &unblocked);
  if (got < 0) {
    if (errno == EINTR) return Wait::kSignal;
    Fail("the UDP socket", errno);
  }
  if (got == 0) return Wait::kTimeout;
  bytes.resize(kLargestDatagram);
  // Readiness is no promise: Linux may drop a datagram with a bad checksum after the poll. Without
  // MSG_DONTWAIT, recv would then block with the caller's signals held back; here it ends as
  // kTimeout.
  const ssize_t n = ::recv(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_TRUNC);
  if (n < 0) {
    bytes.clear();
    if (errno == EAGAIN || errno == EINTR) return Wait::kTimeout;
    Fail("the UDP socket", errno);
  }
  // MSG_TRUNC reports the datagram's full length even past the buffer, hence the cap. An empty
  // datagram gives n = 0 and still counts as kDatagram.
  bytes.resize(std::min(static_cast<std::size_t>(n), kLargestDatagram));
  return Wait::kDatagram;
}

}  // namespace duv
