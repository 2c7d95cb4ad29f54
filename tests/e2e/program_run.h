// Runs a program to its end outside tmux, with its standard output and error kept apart, and the
// operator's account for tests of the installed logbook: when the tests run as root the programs run
// as an unprivileged user instead, in folders given to that user.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace duv::e2e {

struct Ran {
  int status = -1;  // the exit status, 128 + n after signal n, -1 if it outlived its limit
  std::string out;
  std::string err;
};

// Runs argv[0] (looked up in PATH) in `cwd` with the environment of the tests and `env` over it;
// standard input is /dev/null. Killed once it has run for `limit` (packaging takes longest).
Ran RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
               const std::map<std::string, std::string>& env = {},
               std::chrono::milliseconds limit = std::chrono::minutes(4));

// Who runs the installed programs: nobody when the tests run as root, else whoever runs them.
struct Operator {
  uid_t uid;
  gid_t gid;
  bool dropped;  // true when root gives up its privileges to run as the operator
};
Operator TheOperator();

// argv as the operator runs it (through setpriv when privileges are dropped).
std::vector<std::string> AsOperator(const Operator& op, std::vector<std::string> argv);

// Makes a scratch folder the operator's own (when privileges are dropped).
void GiveTo(const Operator& op, const std::filesystem::path& folder);

}  // namespace duv::e2e
