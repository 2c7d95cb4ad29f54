/*
 * Starts programs through testing::Run and settles which user they run as. TheOperator's answer
 * decides whether AsOperator wraps a command line and whether GiveTo changes a folder's owner;
 * both must be done before RunProgram starts the command.
 */
#include "program_run.h"

#include <pwd.h>
#include <unistd.h>

#include <stdexcept>

#include "support/subprocess.h"

namespace duv::e2e {

Ran RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
               const std::map<std::string, std::string>& env, std::chrono::milliseconds limit) {
  const testing::Finished done = testing::Run(argv, {.cwd = cwd, .env = env, .limit = limit});
  // A time-out is a result for the caller to check, while status -1 without one means the program
  // never started and throws.
  if (done.status == -1 && !done.timed_out) throw std::runtime_error("cannot start " + argv.front());
  return {done.timed_out ? -1 : done.status, done.out, done.err};
}

Operator TheOperator() {
  if (::geteuid() != 0) return {::geteuid(), ::getegid(), false};
  // Debian's base system always has nobody; its numbers serve where the entry is missing.
  if (const passwd* nobody = ::getpwnam("nobody")) return {nobody->pw_uid, nobody->pw_gid, true};
  return {65534, 65534, true};
}

std::vector<std::string> AsOperator(const Operator& op, std::vector<std::string> argv) {
  if (!op.dropped) return argv;
  // The "--" ends setpriv's own options, so those in argv reach the program; --clear-groups drops
  // root's supplementary groups.
  std::vector<std::string> wrapped{"setpriv", "--reuid=" + std::to_string(op.uid),
                                   "--regid=" + std::to_string(op.gid), "--clear-groups", "--"};
  wrapped.insert(wrapped.end(), argv.begin(), argv.end());
  return wrapped;
}

void GiveTo(const Operator& op, const std::filesystem::path& folder) {
  // Only the folder itself changes hands, not what is in it, so a subfolder needs its own call.
  if (op.dropped && ::chown(folder.c_str(), op.uid, op.gid) != 0)
    throw std::runtime_error("cannot give " + folder.string() + " to the operator");
}

}  // namespace duv::e2e
