// The real program in an 80x25 pseudo-terminal of its own, in a scratch folder with its own home,
// settings folder and no sound device, and what it writes, read with the time each read came: for
// the benchmarks that time the program as the operator meets it (key to frame, start-up).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace duv::bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The folders and the file a Program's scratch folder `dir` needs: its home, its settings folder and
// an ALSA configuration with no device in it.
inline void MakeProgramFolder(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir / "home");
  std::filesystem::create_directories(dir / "config");
  std::ofstream(dir / "no-sound.conf") << "# no sound device\n";
}

// The program in a pty of its own, and what it has written since the last mark.
class Program {
 public:
  Program(const std::filesystem::path& binary, const std::filesystem::path& dir) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    started_ = Clock::now();
    pid_ = forkpty(&fd_, nullptr, nullptr, &size);
    if (pid_ < 0) throw std::runtime_error("forkpty failed");
    if (pid_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(127);
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      setenv("HOME", (dir / "home").c_str(), 1);
      setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
      // No sound device: a tone rings the terminal's bell, and its length is kept all the same.
      setenv("ALSA_CONFIG_PATH", (dir / "no-sound.conf").c_str(), 1);
      execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Program() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    if (fd_ >= 0) close(fd_);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // When the program was started: just before the fork that executes it.
  Clock::time_point started() const { return started_; }
  void Mark() { seen_.clear(); }
  Clock::time_point Send(const std::string& bytes) {
    const auto at = Clock::now();
    if (write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      throw std::runtime_error("cannot write to the pty");
    return at;
  }
  // The time of the read that brought `text` (since the mark) in whole.
  Clock::time_point WaitFor(const std::string& text, double limit_s = 60) {
    const auto give_up =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limit_s));
    while (seen_.find(text) == std::string::npos) {
      if (Clock::now() > give_up)
        throw std::runtime_error("timed out waiting for \"" + text + "\"; the last bytes: " +
                                 seen_.substr(seen_.size() > 300 ? seen_.size() - 300 : 0));
      ReadSome(give_up);
    }
    return last_read_;
  }
  // The time of the first read after the mark.
  Clock::time_point FirstByte(double limit_s = 60) {
    const auto give_up =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limit_s));
    while (seen_.empty()) {
      if (Clock::now() > give_up) throw std::runtime_error("timed out waiting for output");
      ReadSome(give_up);
    }
    return first_read_;
  }
  // Bytes the program has read so far, by any read call (rchar of /proc/PID/io).
  long long BytesRead() const {
    std::ifstream io("/proc/" + std::to_string(pid_) + "/io");
    std::string name;
    long long value = 0;
    while (io >> name >> value)
      if (name == "rchar:") return value;
    throw std::runtime_error("cannot read /proc/" + std::to_string(pid_) + "/io");
  }
  // The time the program's reads reach `bytes` in all, watched every 50 us; its output is left to
  // be read afterwards.
  Clock::time_point WhenBytesRead(long long bytes, double limit_s = 60) const {
    const auto give_up =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limit_s));
    while (BytesRead() < bytes) {
      if (Clock::now() > give_up) throw std::runtime_error("timed out waiting for the scan's reads");
      const timespec pause{0, 50'000};
      nanosleep(&pause, nullptr);
    }
    return Clock::now();
  }
  // Reads until nothing has come for `quiet_ms`.
  void Settle(int quiet_ms = 60) {
    for (;;) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, quiet_ms) <= 0) return;
      if (!ReadOnce()) return;
    }
  }

 private:
  void ReadSome(Clock::time_point give_up) {
    pollfd p{fd_, POLLIN, 0};
    const int left = static_cast<int>(std::max(1.0, Ms(give_up - Clock::now())));
    if (poll(&p, 1, left) > 0 && !ReadOnce()) throw std::runtime_error("the program ended");
  }
  bool ReadOnce() {
    char buffer[65536];
    const ssize_t got = read(fd_, buffer, sizeof buffer);
    if (got <= 0) return false;
    last_read_ = Clock::now();
    if (seen_.empty()) first_read_ = last_read_;
    seen_.append(buffer, static_cast<std::size_t>(got));
    AnswerAsATerminal(std::string_view(buffer, static_cast<std::size_t>(got)));
    return true;
  }
  // A terminal answers the program's request for its primary attributes (ESC [ c) at once; the
  // program may wait for that answer at its start (to end a question about the cursor's shape
  // that not every terminal answers), and a pty with nobody at the other end would leave it waiting
  // out its limit. Answered as a VT220-class terminal would.
  void AnswerAsATerminal(std::string_view output) {
    if (output.find("\x1b[c") == std::string_view::npos) return;
    static constexpr char kPrimaryAttributes[] = "\x1b[?62;22c";
    if (write(fd_, kPrimaryAttributes, sizeof kPrimaryAttributes - 1) < 0)
      throw std::runtime_error("cannot write to the pty");
  }

  Clock::time_point started_{};
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string seen_;
  Clock::time_point first_read_{};
  Clock::time_point last_read_{};
};

}  // namespace duv::bench
