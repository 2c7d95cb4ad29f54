/*
 * Starts child programs with posix_spawnp and collects their exit statuses. Run and Spawn each
 * describe the child's standard streams as file actions and pass them, with a merged environment,
 * to one spawning helper. Run then drains both pipes until they close or time runs out, and leaves
 * the final wait to Reap. A spawned child stays with the caller, who must collect it through
 * HasEnded, Reap or Stop.
 */
#include "support/subprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

extern char** environ;

namespace duv::testing {
namespace {

using Steady = std::chrono::steady_clock;

// Exit code 3 gives 3, while death by SIGKILL, signal 9, gives 128 + 9 = 137.
int StatusOf(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return -1;
}

// The pointers refer into `texts`, which must outlive the result and stay unmodified; the closing
// null marks the end of the array for exec.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (auto& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

struct FileActions {
  FileActions() { posix_spawn_file_actions_init(&actions); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  posix_spawn_file_actions_t actions;
};

// Takes argv by value and copies env because the spawn call wants writable character pointers.
// Both copies live until it returns. An empty argv or a failed spawn gives -1.
pid_t SpawnWith(std::vector<std::string> argv, const std::vector<std::string>& env, FileActions& files,
                bool new_session) {
  if (argv.empty()) return -1;
  std::vector<std::string> env_text = env;
  std::vector<char*> args = Pointers(argv);
  std::vector<char*> envp = Pointers(env_text);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (new_session) posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &files.actions, &attributes, args.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  return rc == 0 ? pid : -1;
}

}  // namespace

std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& env,
                                         const std::vector<std::string>& unset) {
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    const std::string name = entry.substr(0, entry.find('='));
    // Names about to be set are dropped here so that none appears twice. A name in both `env` and
    // `unset` ends up set, since `env` is appended afterwards.
    if (env.count(name) || std::find(unset.begin(), unset.end(), name) != unset.end()) continue;
    out.push_back(entry);
  }
  for (const auto& [name, value] : env) out.push_back(name + "=" + value);
  return out;
}

Finished Run(const std::vector<std::string>& argv, const RunOptions& options) {
  Finished done;
  int out_pipe[2];
  int err_pipe[2];
  // Close-on-exec keeps the original pipe ends out of the child; the duplicates made on 1 and 2 do
  // not carry the flag and survive.
  if (pipe2(out_pipe, O_CLOEXEC) != 0) return done;
  if (pipe2(err_pipe, O_CLOEXEC) != 0) {
    close(out_pipe[0]);
    close(out_pipe[1]);
    return done;
  }
  std::vector<std::string> command = argv;
  if (!options.cwd.empty()) {
    // The child changes folder before it looks the program up, as a shell would.
    command = {"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", options.cwd.string()};
    command.insert(command.end(), argv.begin(), argv.end());
  }
  pid_t pid = -1;
  {
    FileActions files;
    posix_spawn_file_actions_addopen(&files.actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&files.actions, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&files.actions, options.error_into_output ? out_pipe[1] : err_pipe[1],
                                     2);
    pid = SpawnWith(command, EnvironmentWith(options.env, options.unset), files, false);
  }
  // The parent must drop its write ends, or the reads below would never see end of file.
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (pid < 0) {
    close(out_pipe[0]);
    close(err_pipe[0]);
    return done;
  }

  const auto deadline = Steady::now() + options.limit;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&done.out, &done.err};
  int open_pipes = 2;
  char buf[4096];
  while (open_pipes > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()).count();
    if (left <= 0) {
      kill(pid, SIGKILL);
      done.timed_out = true;
      break;
    }
    const int ready = poll(fds, 2, static_cast<int>(left));
    // A timeout or an interrupted poll goes back to the top, where the deadline is checked again.
    if (ready <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        close(fds[i].fd);
        // poll ignores negative descriptors, so this retires the pipe while the indexes still
        // match `sinks`.
        fds[i].fd = -1;
        --open_pipes;
        continue;
      }
      sinks[i]->append(buf, static_cast<std::size_t>(n));
    }
  }
  for (const pollfd& p : fds)
    if (p.fd >= 0) close(p.fd);
  // The pipes can close before the program ends (it may close them itself): bounded still.
  const int status = Reap(pid, done.timed_out ? Steady::now() : deadline);
  done.status = status;
  // A child that closed its pipes but ran on is killed inside Reap, which returns -1; that counts
  // as a timeout too.
  if (status == -1 && !done.timed_out) done.timed_out = true;
  return done;
}

std::string ShellOutput(const std::string& command, std::chrono::milliseconds limit) {
  return Run({"/bin/sh", "-c", command}, {.limit = limit, .error_into_output = true}).out;
}

pid_t Spawn(const std::vector<std::string>& argv, const SpawnOptions& options) {
  FileActions files;
  posix_spawn_file_actions_addopen(&files.actions, 0, "/dev/null", O_RDONLY, 0);
  if (options.output.empty()) {
    posix_spawn_file_actions_addopen(&files.actions, 1, "/dev/null", O_WRONLY, 0);
  } else {
    posix_spawn_file_actions_addopen(&files.actions, 1, options.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  }
  // File actions run in order, so 2 duplicates the already opened 1 and both streams share one
  // file offset.
  posix_spawn_file_actions_adddup2(&files.actions, 1, 2);
  return SpawnWith(argv, EnvironmentWith(options.env), files, options.new_session);
}

std::optional<int> HasEnded(pid_t pid) {
  int raw = 0;
  // This covers a child still running and one already reaped, so a status is handed out only once.
  if (waitpid(pid, &raw, WNOHANG) != pid) return std::nullopt;
  return StatusOf(raw);
}

int Reap(pid_t pid, Steady::time_point deadline) {
  int raw = 0;
  for (;;) {
    // Checked before the deadline, so a child that has already ended gives its status even when
    // the deadline is past.
    const pid_t done = waitpid(pid, &raw, WNOHANG);
    if (done == pid) return StatusOf(raw);
    if (done < 0 && errno != EINTR) return -1;
    if (Steady::now() >= deadline) {
      kill(pid, SIGKILL);
      // SIGKILL still leaves a zombie until it is waited for; an interrupting signal must not cut
      // that short.
      while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
      }
      return -1;
    }
    std::this_thread::sleep_for(5ms);
  }
}

void Stop(pid_t pid, std::chrono::milliseconds patience) {
  // kill treats zero and negative pids as groups of processes, so the -1 of a failed Spawn must
  // stop here.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  Reap(pid, Steady::now() + patience);
}

}  // namespace duv::testing
