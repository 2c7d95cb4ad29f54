/*
 * Runs a test's steps in a forked child, if asked as an unprivileged user, and brings their text
 * back over a pipe. The parent plants the probe files, forks, drains the pipe and only then reaps
 * the child. The exit code decides the outcome; the piped text counts only when that code is
 * kDone.
 */
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "log_test_kit.h"

namespace duv::testing {
namespace {

// Counting on from 70, kModesIgnored is 71, kDirUnreachable 72 and kThrew 73.
enum ChildEnd { kDone = 0, kCannotDrop = 70, kModesIgnored, kDirUnreachable, kThrew };

// A pipe may take fewer bytes than offered, so each round goes on from the first byte not yet
// taken.
void WriteAll(int fd, const std::string& text) {
  for (std::size_t put = 0; put < text.size();) {
    ssize_t n = ::write(fd, text.data() + put, text.size() - put);
    if (n <= 0) return;
    put += static_cast<std::size_t>(n);
  }
}

// Leaves only through _exit, so the child neither returns into the test runner nor flushes stdio
// buffers copied from the parent.
[[noreturn]] void RunChild(const std::filesystem::path& dir, bool unprivileged,
                           const std::function<std::string()>& steps, int out) {
  if (unprivileged) {
    // The user id goes last: once root is given up, the groups can no longer be changed.
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      ::_exit(kCannotDrop);
    }
    int fd = ::open((dir / "probe-closed").c_str(), O_RDONLY);
    if (fd >= 0) ::_exit(kModesIgnored);
    fd = ::open((dir / "probe-open").c_str(), O_RDONLY);
    if (fd < 0) ::_exit(kDirUnreachable);
    ::close(fd);
  }
  try {
    WriteAll(out, steps());
  } catch (...) {
    ::_exit(kThrew);
  }
  ::_exit(kDone);
}

}  // namespace

ChildOutcome InChildProcess(const std::filesystem::path& dir, bool unprivileged,
                            const std::function<std::string()>& steps) {
  if (unprivileged) {
    // Mode 0000 shuts out the owner too, so the probe also works when the child keeps the parent's
    // user id.
    for (auto [name, mode] : {std::pair{"probe-closed", 0000}, std::pair{"probe-open", 0644}}) {
      std::ofstream(dir / name).put('x');
      ::chmod((dir / name).c_str(), static_cast<mode_t>(mode));
    }
  }
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return {ChildOutcome::kFailed, "no pipe"};
  pid_t child = ::fork();
  if (child < 0) return {ChildOutcome::kFailed, "no fork"};
  if (child == 0) {
    ::close(pipe_ends[0]);
    RunChild(dir, unprivileged, steps, pipe_ends[1]);
  }
  ::close(pipe_ends[1]);
  std::string text;
  char chunk[512];
  // Reading to the end comes before waitpid, since a child with more text than the pipe holds
  // would block in write and never exit. The end is seen only because the parent has closed its
  // own writing end.
  for (ssize_t n; (n = ::read(pipe_ends[0], chunk, sizeof chunk)) > 0;)
    text.append(chunk, static_cast<std::size_t>(n));
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child killed by a signal has no exit code; -1 sends it to the default case.
  const int end = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  switch (end) {
    case kDone:
      return {ChildOutcome::kRan, text};
    case kCannotDrop:
      return {ChildOutcome::kUnavailable, "cannot become an unprivileged user"};
    case kModesIgnored:
      return {ChildOutcome::kUnavailable, "file modes do not bind the child (it can override them)"};
    case kDirUnreachable:
      return {ChildOutcome::kUnavailable, "the temporary directory is out of an unprivileged user's reach"};
    case kThrew:
      return {ChildOutcome::kFailed, "the child's steps threw"};
    default:
      return {ChildOutcome::kFailed, "the child ended abnormally, status " + std::to_string(status)};
  }
}

}  // namespace duv::testing
