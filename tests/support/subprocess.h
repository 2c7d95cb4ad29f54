// Other programs run by the tests, every one of them bounded in time: a run that outlives its limit
// is killed, and a started server is stopped by its pid.
//
//   Finished ran = Run({"tic", "-x", source}, {.limit = 10s});   // output and error caught
//   std::string text = ShellOutput("stty -a -F /dev/pts/3");     // a shell line, errors included
//   pid_t pid = Spawn({"rigctld", ...}, {.output = log});        // runs on; stop it with Stop
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace duv::testing {

using namespace std::chrono_literals;

struct RunOptions {
  std::filesystem::path cwd{};               // empty: the test's own
  std::map<std::string, std::string> env{};  // set over the test's own environment
  std::vector<std::string> unset{};          // taken out of it
  std::chrono::milliseconds limit = 60s;     // killed (SIGKILL) once it has run this long
  bool error_into_output = false;            // standard error caught with standard output
};

struct Finished {
  int status = -1;  // the exit status, 128 + n after signal n, -1 if it could not start
  bool timed_out = false;
  std::string out;
  std::string err;
};

// Runs argv[0] (looked up in PATH) to its end with standard input on /dev/null.
Finished Run(const std::vector<std::string>& argv, const RunOptions& options = {});

// What `sh -c command` prints, standard error included; killed after `limit`.
std::string ShellOutput(const std::string& command, std::chrono::milliseconds limit = 30s);

struct SpawnOptions {
  std::map<std::string, std::string> env{};  // set over the test's own environment
  std::filesystem::path output{};            // standard output and error; empty: /dev/null
  bool new_session = false;                  // in a session of its own, away from the test's terminal
};

// Starts argv[0] (looked up in PATH) and leaves it running; -1 if it cannot start.
pid_t Spawn(const std::vector<std::string>& argv, const SpawnOptions& options = {});

// The exit status (as Finished::status) once the child has ended, else nothing; reaps it.
std::optional<int> HasEnded(pid_t pid);

// Waits for the child until `deadline`, then kills it: its status as Finished::status, -1 if killed.
int Reap(pid_t pid, std::chrono::steady_clock::time_point deadline);

// SIGTERM, then SIGKILL if it has not ended within `patience`; the child is reaped either way.
void Stop(pid_t pid, std::chrono::milliseconds patience = 5s);

// The process's environment with `env` set over it and `unset` taken out, as NAME=value texts.
std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& env,
                                         const std::vector<std::string>& unset = {});

}  // namespace duv::testing
