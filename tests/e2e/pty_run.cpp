/*
 * Starts a program on the slave side of a pseudo-terminal while the caller plays the terminal on
 * the master side. Output from the program passes through ReadSome, which appends it to output_
 * and types back the replies registered with Answer. ReadUntil and WaitForExit both pump that read
 * while they wait, so queries are answered only during those calls. The exit status is collected
 * once and kept in status_, which the destructor also consults.
 */
#include "pty_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>

namespace duv::e2e {

PtyRun::PtyRun(const std::string& program, const PtyOptions& options) {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
  const std::string slave_name = ::ptsname(master_);
  // Set before the fork, so the program finds its window size in place from its first look.
  Resize(options.rows, options.columns);
  int pipe_ends[2] = {-1, -1};
  // Close-on-exec keeps the program from inheriting the pipe's write end; holding it, the program
  // would never see end of input after EndKeys. The copy dup2 makes on descriptor 0 stays open
  // across exec.
  if (options.keys_from_pipe && ::pipe2(pipe_ends, O_CLOEXEC) != 0) return;
  std::map<std::string, std::string> env = {{"TERM", "xterm-256color"},
                                            {"LANG", "C.UTF-8"},
                                            {"HOME", folder_.path().string()},
                                            {"XDG_CONFIG_HOME", (folder_.path() / ".config").string()}};
  for (const auto& [name, value] : options.env) env[name] = value;
  pid_ = ::fork();
  if (pid_ == 0) {
    ::setsid();
    // Opened after setsid, the slave becomes the controlling terminal unless O_NOCTTY says not.
    const int slave = ::open(slave_name.c_str(), O_RDWR | (options.controlling ? 0 : O_NOCTTY));
    ::dup2(options.keys_from_pipe ? pipe_ends[0] : slave, 0);
    ::dup2(slave, 1);
    ::dup2(slave, 2);
    ::close(master_);
    ::unsetenv("LC_ALL");
    // LC_ALL outranks LANG, so the inherited one is dropped first; an LC_ALL given in options.env
    // is still set here.
    for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
    // The fork has succeeded by now, so started() is true even if this or the exec fails;
    // WaitForExit then reports 126 or 127.
    if (::chdir(folder_.path().c_str()) != 0) ::_exit(126);
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (options.keys_from_pipe) {
    ::close(pipe_ends[0]);
    keys_ = pipe_ends[1];
  }
}

PtyRun::~PtyRun() {
  // Once status_ is set the process has been reaped and its pid may belong to another, so it must
  // not be signalled.
  if (pid_ > 0 && !status_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) ::close(master_);
  if (keys_ >= 0) ::close(keys_);
}

void PtyRun::Resize(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ::ioctl(master_, TIOCSWINSZ, &size);
}

void PtyRun::Type(const std::string& keys) {
  (void)!::write(keys_ >= 0 ? keys_ : master_, keys.data(), keys.size());
}

void PtyRun::CloseTerminal() {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

void PtyRun::EndKeys() {
  if (keys_ >= 0) ::close(keys_);
  keys_ = -1;
}

void PtyRun::Answer(std::string question, std::string answer) {
  // Searching starts at the present end of the output, so a question already received gets no
  // answer.
  replies_.push_back({std::move(question), std::move(answer), output_.size()});
}

void PtyRun::ReadSome(int timeout_ms) {
  if (master_ < 0) return;
  pollfd p{master_, POLLIN, 0};
  if (::poll(&p, 1, timeout_ms) <= 0) return;
  char buffer[4096];
  const ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n <= 0) return;
  output_.append(buffer, static_cast<std::size_t>(n));
  // The search covers the accumulated output, so a question split between two reads is still
  // found. A 4-byte question found at 10 moves from to 14, and a repeat in the same read is
  // answered too.
  for (Reply& reply : replies_) {
    for (std::size_t at = output_.find(reply.question, reply.from); at != std::string::npos;
         at = output_.find(reply.question, reply.from)) {
      reply.from = at + reply.question.size();
      Type(reply.answer);
    }
  }
}

bool PtyRun::ReadUntil(const std::function<bool(const std::string&)>& done,
                       std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done(output_)) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    const std::size_t before = output_.size();
    // Waits of at most 50 ms let the loop notice the program's end long before the deadline.
    ReadSome(static_cast<int>(std::min<long long>(left.count(), 50)));
    // The program has ended and nothing more is coming.
    if (output_.size() == before && WaitForExit(std::chrono::milliseconds(0))) {
      ReadSome(0);
      return done(output_);
    }
  }
  return true;
}

std::optional<int> PtyRun::WaitForExit(std::chrono::milliseconds timeout) {
  if (status_ || pid_ <= 0) return status_;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      // A program killed by SIGKILL, signal 9, gives 137.
      status_ = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
      // What it wrote last may still wait in the terminal.
      for (std::size_t before = 0; before != output_.size();) {
        before = output_.size();
        ReadSome(0);
      }
      return status_;
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    // What the program writes meanwhile is kept, and a full terminal never holds it up.
    const std::size_t before = output_.size();
    ReadSome(5);
    // With the terminal closed or hung up, ReadSome returns at once; the short sleep keeps this
    // loop from spinning.
    if (output_.size() == before) ::usleep(2000);
  }
}

std::string Letters(const std::string& output) {
  static const std::regex controls(
      "\x1b\\[[0-9;?>=]*[ -/]*[@-~]|\x1b[()*+][0-9A-Za-z]|\x1b[^\\[()*+]|[\\x00-\\x20]");
  return std::regex_replace(output, controls, "");
}

bool Says(const std::string& output, const std::string& text) {
  // Both sides are stripped alike, so "New Log" matches even when a cursor move replaces its
  // blank: each becomes "NewLog".
  return Letters(output).find(Letters(text)) != std::string::npos;
}

}  // namespace duv::e2e
