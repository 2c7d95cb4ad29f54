#include "rig_server.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/local_sockets.h"
#include "support/subprocess.h"

namespace duv::e2e {
namespace {

using namespace std::chrono_literals;

bool Exited(pid_t pid) { return testing::HasEnded(pid).has_value(); }

// Whether every thread of the process has stopped: a stop signal is delivered to each of them in
// its own time, and a thread still running might answer one more question.
bool AllThreadsStopped(pid_t pid) {
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream stat(task.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t name_end = line.rfind(')');
    if (name_end == std::string::npos || name_end + 2 >= line.size() || line[name_end + 2] != 'T')
      return false;
  }
  return !error;
}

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
  if (pid_ < 0) return;
  kill(pid_, SIGSTOP);
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!AllThreadsStopped(pid_) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(1ms);
}

void RigServer::Thaw() {
  if (pid_ >= 0) kill(pid_, SIGCONT);
}

}  // namespace duv::e2e
