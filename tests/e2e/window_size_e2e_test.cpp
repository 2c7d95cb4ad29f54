// The logbook started in a terminal window smaller than 80x25, on a pseudo-terminal of the test's
// own that plays the terminal: it answers the request to grow (CSI 8 ; rows ; columns t) by
// resizing, as many desktop terminals do, or ignores it, as others do. A window that grows shows
// the main menu at once; one that does not shows the request to enlarge it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "tmux_session.h"

namespace duv::e2e {
namespace {

// The logbook on the far side of a pseudo-terminal of `rows` x `columns`, in a scratch folder, ended
// with the test (how it quits is another test's business).
class PtyRun {
 public:
  PtyRun(int rows, int columns) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    const std::string slave_name = ::ptsname(master_);
    Resize(rows, columns);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setsid();
      const int slave = ::open(slave_name.c_str(), O_RDWR);  // becomes the controlling terminal
      ::dup2(slave, 0);
      ::dup2(slave, 1);
      ::dup2(slave, 2);
      ::close(master_);
      ::setenv("TERM", "xterm-256color", 1);
      if (::chdir(folder_.path().c_str()) != 0) ::_exit(126);
      ::execl(DUVLOG_BINARY, DUVLOG_BINARY, static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~PtyRun() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
  }
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;

  bool started() const { return pid_ > 0; }
  // The kernel tells the program with SIGWINCH.
  void Resize(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ::ioctl(master_, TIOCSWINSZ, &size);
  }
  void Type(const std::string& keys) { (void)!::write(master_, keys.data(), keys.size()); }

  // Reads what the program writes until `done` holds of it; false after `timeout`.
  template <typename Done>
  bool ReadUntil(Done done, std::chrono::milliseconds timeout = kDefaultWait) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done(output_)) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) return done(output_);  // the program has ended and closed the terminal
      output_.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
  }
  const std::string& output() const { return output_; }

 private:
  TempDir folder_{"duv-pty"};
  int master_ = -1;
  pid_t pid_ = -1;
  std::string output_;
};

// The text the terminal was sent, without its control sequences and blanks: cursor moves stand in
// for blanks wherever curses finds them shorter.
std::string Letters(const std::string& output) {
  static const std::regex controls(
      "\x1b\\[[0-9;?>=]*[ -/]*[@-~]|\x1b[()*+][0-9A-Za-z]|\x1b[^\\[()*+]|[\\x00-\\x20]");
  return std::regex_replace(output, controls, "");
}

bool Says(const std::string& output, const std::string& text) {
  return Letters(output).find(Letters(text)) != std::string::npos;
}

const std::string kEnlarge = "Please make this window larger";
const std::string kMenu = "CHOOSE YOUR OPTIONS";
const std::string kEntryChoice = "(1) Add New Data";

struct StartSize {
  int rows;
  int columns;
  std::string request;  // what the window is asked for; empty: nothing
};

TEST(WindowSize, AWindowThatGrowsWhenAskedShowsTheMenuAtOnce) {
  const StartSize sizes[] = {
      {24, 80, "\x1b[8;25;80t"},    // a desktop terminal's default
      {20, 100, "\x1b[8;25;100t"},  // wide enough already: its width is kept
      {30, 70, "\x1b[8;30;80t"},
  };
  for (const StartSize& size : sizes) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    PtyRun run(size.rows, size.columns);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.ReadUntil([&](const std::string& out) {
      return out.find(size.request) != std::string::npos;
    })) << run.output();
    run.Resize(std::max(size.rows, 25), std::max(size.columns, 80));
    EXPECT_TRUE(run.ReadUntil([](const std::string& out) { return Says(out, kMenu); })) << run.output();
    EXPECT_FALSE(Says(run.output(), kEnlarge)) << run.output();
    run.Type("1");
    EXPECT_TRUE(run.ReadUntil([](const std::string& out) { return Says(out, kEntryChoice); }))
        << run.output();
  }
}

TEST(WindowSize, AWindowThatDoesNotGrowIsAskedToBeEnlargedAndOneLargeEnoughIsNotAsked) {
  PtyRun small(24, 80);
  ASSERT_TRUE(small.started());
  EXPECT_TRUE(small.ReadUntil([](const std::string& out) { return Says(out, kEnlarge); })) << small.output();
  EXPECT_NE(small.output().find("\x1b[8;25;80t"), std::string::npos);
  EXPECT_FALSE(Says(small.output(), kMenu));
  small.Resize(25, 80);  // the operator drags the window larger
  EXPECT_TRUE(small.ReadUntil([](const std::string& out) { return Says(out, kMenu); })) << small.output();
  small.Type("1");
  EXPECT_TRUE(small.ReadUntil([](const std::string& out) { return Says(out, kEntryChoice); }))
      << small.output();

  PtyRun fits(25, 80);
  ASSERT_TRUE(fits.started());
  EXPECT_TRUE(fits.ReadUntil([](const std::string& out) { return Says(out, kMenu); })) << fits.output();
  EXPECT_FALSE(std::regex_search(fits.output(), std::regex("\x1b\\[8;[0-9]+;[0-9]+t"))) << fits.output();
}

}  // namespace
}  // namespace duv::e2e
