// The test's print service reached by host and port, as one on another machine would be: a loopback
// port whose every connection is passed on, byte for byte, to the service's own socket. At the
// hand-over of a document (a connection's first Send-Document request) it can stop, as a service
// that took the job and then stopped answering.
//
//   PrintServiceRelay relay(server.socket(), [&] { server.Freeze(); return false; });
//   env["CUPS_SERVER"] = relay.address();       // "127.0.0.1:PORT"
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace duv::e2e {

class PrintServiceRelay {
 public:
  // `at_hand_over` runs once, before the first document's bytes are passed on; when it returns true,
  // that connection is held from then on: nothing more goes either way, and it stays open.
  PrintServiceRelay(std::filesystem::path socket, std::function<bool()> at_hand_over);
  ~PrintServiceRelay();
  PrintServiceRelay(const PrintServiceRelay&) = delete;
  PrintServiceRelay& operator=(const PrintServiceRelay&) = delete;

  int port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  // Whether a hand-over has been seen.
  bool handed_over() const { return handed_over_; }

 private:
  void Run();

  std::filesystem::path socket_;
  std::function<bool()> at_hand_over_;
  int listener_ = -1;
  int port_ = 0;
  int wake_[2] = {-1, -1};
  std::atomic<bool> handed_over_{false};
  std::thread thread_;
};

}  // namespace duv::e2e
