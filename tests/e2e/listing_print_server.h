// A print service of the test's own: cupsd started in a temporary directory with a configuration
// of its own, listening only on a unix socket there, never touching the machine's print setup.
// Its queue "capture" is raw and writes every job it receives to a file.
//
//   PrintServer server;                        // throws PrintServerError when cupsd will not start
//   server.AddCaptureQueue();                  // and makes it the default
//   TmuxSession tm({DUVLOG_BINARY}, dir, server.ClientEnvironment());
//   std::optional<std::string> job = server.WaitForJob(1);
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tmux_session.h"

namespace duv::e2e {

class PrintServerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class PrintServer {
 public:
  PrintServer();
  ~PrintServer();
  PrintServer(const PrintServer&) = delete;
  PrintServer& operator=(const PrintServer&) = delete;

  const std::filesystem::path& socket() const { return socket_; }
  // What a client program needs to reach this service: CUPS_SERVER, and a HOME of its own so that
  // no personal printer choice of the user running the tests applies.
  std::map<std::string, std::string> ClientEnvironment() const;

  void AddCaptureQueue(bool make_default = true);
  // Runs one of the service's administration commands (lpadmin, cupsdisable, cupsreject, ...)
  // against this service; throws PrintServerError, with its output, when it fails.
  void Admin(const std::vector<std::string>& argv);

  // The bytes of the job with this id once the queue has passed them on, or nothing in time.
  std::optional<std::string> WaitForJob(int job_id, std::chrono::milliseconds timeout = kDefaultWait) const;
  // The ids of the jobs the queue has passed on so far.
  std::vector<int> ReceivedJobs() const;

  std::string ErrorLogTail() const;

 private:
  void WriteConfiguration();
  void Start();
  void Stop();

  TempDir dir_{"duv-cups"};
  std::filesystem::path socket_;
  std::filesystem::path jobs_;
  int pid_ = -1;
};

// Runs argv with the given extra environment, stdout and stderr captured, killed past `limit`.
// Returns the exit status (-1 when it could not run or was killed).
int RunCommand(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
               std::string& output, std::chrono::milliseconds limit = kDefaultWait);

}  // namespace duv::e2e
