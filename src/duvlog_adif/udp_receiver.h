// The UDP socket duvlog-adif listen reads: one address and port bound exclusively (no other
// program shares a unicast port on this machine, so none steals datagrams meant for the logger),
// or a multicast group joined on named interfaces, whose port several programs share.
#pragma once

#include <signal.h>

#include <optional>
#include <string>
#include <vector>

namespace duv {

struct UdpAddress {
  std::string host = "127.0.0.1";
  int port = 2237;
};

// "HOST:PORT", ":PORT" or "PORT"; nothing when it is none.
std::optional<UdpAddress> ParseUdpAddress(const std::string& text);

class UdpReceiver {
 public:
  // Binds HOST:PORT, or with `group` the group's address and PORT, joining it on each interface
  // (the loopback interface when none is named). Throws FatalError naming the port and what to do
  // when another program has it.
  UdpReceiver(const UdpAddress& address, const std::string& group,
              const std::vector<std::string>& interfaces);
  ~UdpReceiver();
  UdpReceiver(const UdpReceiver&) = delete;
  UdpReceiver& operator=(const UdpReceiver&) = delete;

  enum class Wait { kDatagram, kTimeout, kSignal };
  // Waits at most `timeout_ms` (-1: without end) for a datagram, with the signals of `unblocked`
  // let through only while waiting; the datagram in `bytes`.
  Wait Receive(std::string& bytes, int timeout_ms, const sigset_t& unblocked);

  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace duv
