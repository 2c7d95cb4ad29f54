/*
 * Passes bytes both ways between clients on a loopback TCP port and a print service's Unix socket,
 * with one thread polling all the connections. Until the first Send-Document request, what clients
 * send is also read as IPP over HTTP; at that request the callback runs before the bytes just read
 * go on, and if it returns true that connection is frozen but left open. The thread starts once
 * all descriptors are ready, and the destructor wakes and joins it before closing them.
 */
#include "print_service_relay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace duv::e2e {
namespace {

constexpr int kSendDocument = 0x0006;

// One connection: the client's side, the service's side, and what the client has sent so far while
// its requests are still being read for the hand-over.
struct Pair {
  int client = -1;
  int service = -1;
  std::string sent;      // the client's bytes not yet looked through
  bool watching = true;  // its requests are still read
  bool held = false;     // nothing more is passed on
  // Owns both sockets, so erasing a pair from the list ends the connection on both sides at once.
  ~Pair() {
    if (client >= 0) ::close(client);
    if (service >= 0) ::close(service);
  }
};

int ConnectToSocket(const std::filesystem::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address was zeroed and one byte is held back, so the path always ends in a null.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

bool SendAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    // MSG_NOSIGNAL turns a peer that has gone into an error return; otherwise SIGPIPE could end
    // the whole process. A send may take only part of the bytes, hence the loop.
    const ssize_t sent = ::send(fd, bytes, size, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

// Reads the client's requests in `sent` as far as they have come: the operation of each, past its
// HTTP header (and a chunk's size line). Returns true at a Send-Document; false once more bytes are
// needed, or when a request's body cannot be passed over (`watching` then ends).
bool ReachesHandOver(Pair& pair) {
  // One read can hold several requests or part of one: whole ones are erased and the loop goes on,
  // while a part stays in `sent` for the next call.
  for (;;) {
    const std::size_t head_end = pair.sent.find("\r\n\r\n");
    if (head_end == std::string::npos) return false;
    const std::string head = pair.sent.substr(0, head_end);
    std::size_t body = head_end + 4;
    const bool chunked = head.find("chunked") != std::string::npos;
    if (chunked) {
      const std::size_t line_end = pair.sent.find("\r\n", body);
      if (line_end == std::string::npos) return false;
      body = line_end + 2;
    }
    if (pair.sent.size() < body + 4) return false;
    // An IPP body opens with two version bytes, then the operation, high byte first: 00 06 gives
    // 6, a Send-Document.
    const int operation = (static_cast<unsigned char>(pair.sent[body + 2]) << 8) |
                          static_cast<unsigned char>(pair.sent[body + 3]);
    if (operation == kSendDocument) return true;
    const std::size_t length_at = head.find("Content-Length: ");
    if (chunked || length_at == std::string::npos) {
      pair.watching = false;
      return false;
    }
    // 16 is the length of "Content-Length: ". With the header ending at 200 and a length of 100,
    // the request takes 200 + 4 + 100 = 304 bytes.
    const std::size_t length = std::stoul(head.substr(length_at + 16));
    if (pair.sent.size() < head_end + 4 + length) return false;
    pair.sent.erase(0, head_end + 4 + length);
  }
}

}  // namespace

PrintServiceRelay::PrintServiceRelay(std::filesystem::path socket, std::function<bool()> at_hand_over)
    : socket_(std::move(socket)), at_hand_over_(std::move(at_hand_over)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port was left at zero, so the kernel picks a free one and getsockname reads it back for
  // port_.
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      ::pipe2(wake_, O_CLOEXEC) != 0)
    throw std::runtime_error(std::string("the relay cannot listen: ") + std::strerror(errno));
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Run(); });
}

PrintServiceRelay::~PrintServiceRelay() {
  const char stop = 's';
  (void)!::write(wake_[1], &stop, 1);
  // Joining comes before the closes, so Run never polls a closed descriptor; it also waits for a
  // callback still running.
  thread_.join();
  ::close(listener_);
  ::close(wake_[0]);
  ::close(wake_[1]);
}

void PrintServiceRelay::Run() {
  std::vector<std::unique_ptr<Pair>> pairs;
  char buffer[65536];
  for (;;) {
    std::vector<pollfd> watched = {{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
    // Entry i of `watched` belongs to whose[i - 2]; both are built afresh each round, with held
    // pairs left out.
    std::vector<std::pair<Pair*, bool>> whose;  // per watched descriptor past the first two: from the client?
    for (const auto& pair : pairs) {
      if (pair->held) continue;
      watched.push_back({pair->client, POLLIN, 0});
      whose.emplace_back(pair.get(), true);
      watched.push_back({pair->service, POLLIN, 0});
      whose.emplace_back(pair.get(), false);
    }
    if (::poll(watched.data(), watched.size(), -1) < 0) continue;
    if (watched[0].revents != 0) return;
    if (watched[1].revents & POLLIN) {
      auto pair = std::make_unique<Pair>();
      pair->client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      // If either side fails, the pair goes out of scope here and closes whichever socket was
      // opened.
      pair->service = ConnectToSocket(socket_);
      if (pair->client >= 0 && pair->service >= 0) pairs.push_back(std::move(pair));
    }
    // Ended pairs are only noted here, since `whose` still points at them for the rest of the
    // round. One may be noted twice, which does no harm to the erase below.
    std::vector<Pair*> ended;
    for (std::size_t i = 2; i < watched.size(); ++i) {
      if (watched[i].revents == 0) continue;
      auto [pair, from_client] = whose[i - 2];
      // The client's entry comes first, so a pair held a moment ago can still have its service
      // entry in this round.
      if (pair->held) continue;
      const ssize_t got = ::recv(watched[i].fd, buffer, sizeof buffer, 0);
      if (got <= 0) {
        ended.push_back(pair);
        continue;
      }
      if (from_client && pair->watching && !handed_over_) {
        pair->sent.append(buffer, static_cast<std::size_t>(got));
        if (ReachesHandOver(*pair)) {
          handed_over_ = true;
          pair->watching = false;
          // handed_over_ is already set, so later connections are not read for requests and the
          // callback runs once. It runs on this thread, so all other traffic waits for it. On
          // true, the whole buffer just read is dropped, not sent later.
          if (at_hand_over_()) {
            pair->held = true;
            continue;
          }
        }
      }
      if (!SendAll(from_client ? pair->service : pair->client, buffer, static_cast<std::size_t>(got)))
        ended.push_back(pair);
    }
    std::erase_if(pairs, [&](const std::unique_ptr<Pair>& pair) {
      return std::find(ended.begin(), ended.end(), pair.get()) != ended.end();
    });
  }
}

}  // namespace duv::e2e
