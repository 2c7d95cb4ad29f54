#include "rig_server.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/local_sockets.h"
#include "support/subprocess.h"

namespace duv::e2e {
namespace {

using namespace std::chrono_literals;

bool Exited(pid_t pid) { return testing::HasEnded(pid).has_value(); }

}  // namespace

RigServer::RigServer() {
  // Another test may take the port between the pick and rigctld's bind: then try another.
  for (int attempt = 0; attempt < 5; ++attempt) {
    const int port = testing::FreeLoopbackPort();
    if (port == 0) continue;
    const pid_t pid = testing::Spawn({"rigctld", "-m", "1", "-T", "127.0.0.1", "-t", std::to_string(port)});
    if (pid < 0) throw std::runtime_error("rigctld cannot be started");
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    bool exited = false;
    while (std::chrono::steady_clock::now() < deadline) {
      if (Exited(pid)) {
        exited = true;
        break;
      }
      if (testing::LoopbackPortAnswers(port)) {
        pid_ = pid;
        port_ = port;
        return;
      }
      std::this_thread::sleep_for(20ms);
    }
    if (!exited) {
      kill(pid, SIGKILL);
      testing::Reap(pid, std::chrono::steady_clock::now());
    }
  }
  throw std::runtime_error("rigctld did not start on a loopback port");
}

RigServer::~RigServer() { Stop(); }

std::string RigServer::Address() const { return "127.0.0.1:" + std::to_string(port_); }

std::string RigServer::Settings() const {
  return "# the test's own rigctld\nrig-model = 2\nrig-device = " + Address() + "\n";
}

bool RigServer::Tune(const std::string& commands) const {
  std::vector<std::string> argv{"rigctl", "-m", "2", "-r", Address()};
  std::size_t start = 0;
  while (start < commands.size()) {
    std::size_t blank = commands.find(' ', start);
    if (blank == std::string::npos) blank = commands.size();
    if (blank > start) argv.push_back(commands.substr(start, blank - start));
    start = blank + 1;
  }
  return testing::Run(argv, {.limit = 10s}).status == 0;
}

void RigServer::Stop() {
  if (pid_ < 0) return;
  // A frozen server must be woken to hear the SIGTERM.
  kill(pid_, SIGCONT);
  testing::Stop(pid_, 5s);
  pid_ = -1;
}

void RigServer::Freeze() {
  if (pid_ >= 0) kill(pid_, SIGSTOP);
}

void RigServer::Thaw() {
  if (pid_ >= 0) kill(pid_, SIGCONT);
}

}  // namespace duv::e2e
