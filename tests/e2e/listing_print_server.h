// A print service of the test's own: cupsd started in a temporary directory with a configuration
// of its own, listening only on a unix socket there, never touching the machine's print setup.
// Its queue "capture" is raw and writes every job it receives to a file; other queues lead to
// printers the test starts itself (print_simulator.h).
//
//   PrintServer server;                        // throws PrintServerError when cupsd will not start
//   server.AddCaptureQueue();                  // and makes it the default
//   TmuxSession tm({DUVLOG_BINARY}, dir, server.ClientEnvironment());
//   std::optional<std::string> job = server.WaitForJob(1);
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/scoped_env.h"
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
  // What a client program needs to reach this service: CUPS_SERVER, and a HOME and a client
  // configuration folder of its own, so that no printer choice of the user running the tests or of
  // the machine applies.
  std::map<std::string, std::string> ClientEnvironment() const;
  // The same for the test's own process, which talks to the service through libcups, for as long as
  // the variables given back live.
  std::vector<std::unique_ptr<testing::ScopedEnv>> UseInThisProcess() const;

  void AddCaptureQueue(bool make_default = true);
  // A queue that drives the printer at `uri` with a driver made from what the printer says it
  // takes, as for a driverless printer.
  void AddDriverlessQueue(const std::string& name, const std::string& uri, bool make_default = true);
  // A raw queue that hands every job to the printer at `uri` as it is.
  void AddForwardingQueue(const std::string& name, const std::string& uri, bool make_default = true);
  // Runs one of the service's administration commands (lpadmin, cupsdisable, cupsreject, ...)
  // against this service; throws PrintServerError, with its output, when it fails.
  void Admin(const std::vector<std::string>& argv);

  // The bytes of the job with this id once the queue has passed them on, or nothing in time.
  std::optional<std::string> WaitForJob(int job_id, std::chrono::milliseconds timeout = kDefaultWait) const;
  // The ids of the jobs the queue has passed on so far.
  std::vector<int> ReceivedJobs() const;
  // The job's job-state as the service reports it (3 pending ... 9 completed), or nothing when the
  // service does not know the job.
  std::optional<int> JobState(int job_id) const;
  // One attribute of the job as the service reports it, as text ("12", "text/plain"), or nothing.
  std::optional<std::string> JobAttribute(int job_id, const std::string& name) const;
  // Waits until the job has reached `state` or a later one; false if it did not in time.
  bool WaitForJobState(int job_id, int state, std::chrono::milliseconds timeout = kDefaultWait) const;

  // Freezes and thaws the service: frozen, it still takes connections on its socket but answers
  // nothing, as a print server that hangs.
  void Freeze();
  void Thaw();

  std::string ErrorLogTail() const;
  // What the service logged about one job, debug lines left out.
  std::string JobLog(int job_id) const;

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

// Starts argv in a session of its own with the given extra environment, stdin from /dev/null and
// its output to `log`. Returns its pid, or -1.
int StartDaemon(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                const std::filesystem::path& log);
// Its exit status if it has ended (and is reaped), else nothing.
std::optional<int> HasEnded(int pid);
// Ends it with SIGTERM, SIGKILL past `patience`, and reaps it.
void StopDaemon(int pid, std::chrono::milliseconds patience = std::chrono::seconds(5));

}  // namespace duv::e2e
