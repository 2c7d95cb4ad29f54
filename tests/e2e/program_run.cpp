#include "program_run.h"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "tmux_session.h"

extern char** environ;

namespace duv::e2e {

Ran RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
               const std::map<std::string, std::string>& env) {
  TempDir scratch("duv-run");
  const std::string out_file = (scratch.path() / "out").string();
  const std::string err_file = (scratch.path() / "err").string();

  std::map<std::string, std::string> merged;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry(*e);
    const std::size_t eq = entry.find('=');
    if (eq != std::string::npos) merged[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [name, value] : env) merged[name] = value;
  std::vector<std::string> env_text;
  for (const auto& [name, value] : merged) env_text.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  // The child changes to `cwd` before it looks the program up, as a shell would.
  std::vector<std::string> shell{"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", cwd.string()};
  std::vector<char*> shell_args;
  for (auto& s : shell) shell_args.push_back(s.data());
  shell_args.insert(shell_args.end(), args.begin(), args.end());

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, "/bin/sh", &actions, nullptr, shell_args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + argv.front());
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  Ran ran;
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  ran.out = ReadFileBytes(out_file);
  ran.err = ReadFileBytes(err_file);
  return ran;
}

Operator TheOperator() {
  if (::geteuid() != 0) return {::geteuid(), ::getegid(), false};
  // Debian's base system always has nobody; its numbers serve where the entry is missing.
  if (const passwd* nobody = ::getpwnam("nobody")) return {nobody->pw_uid, nobody->pw_gid, true};
  return {65534, 65534, true};
}

std::vector<std::string> AsOperator(const Operator& op, std::vector<std::string> argv) {
  if (!op.dropped) return argv;
  std::vector<std::string> wrapped{"setpriv", "--reuid=" + std::to_string(op.uid),
                                   "--regid=" + std::to_string(op.gid), "--clear-groups", "--"};
  wrapped.insert(wrapped.end(), argv.begin(), argv.end());
  return wrapped;
}

void GiveTo(const Operator& op, const std::filesystem::path& folder) {
  if (op.dropped && ::chown(folder.c_str(), op.uid, op.gid) != 0)
    throw std::runtime_error("cannot give " + folder.string() + " to the operator");
}

}  // namespace duv::e2e
