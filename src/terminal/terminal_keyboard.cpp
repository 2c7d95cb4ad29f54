#include "terminal/terminal_keyboard.h"

#include <curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <thread>

#include "core/fatal_error.h"
#include "core/termination.h"
#include "terminal/curses_keys.h"

namespace duv {
namespace {

// How long the rest of an escape sequence may take once its start has arrived.
constexpr int kSequenceGapMs = static_cast<int>(KeyDecoder::kBurstGap.count());
// How long a wait lasts before input that was ready yet gave no key is tried again.
constexpr int kSliceMs = 10;

// Ready to read and nothing there: the end of a redirected file or pipe, or a terminal whose other
// side has gone (where reading fails), with or without a hang-up signal.
bool InputEnded(int fd) {
  pollfd input{fd, POLLIN, 0};
  if (poll(&input, 1, 0) <= 0) return false;
  int waiting = 0;
  return ioctl(fd, FIONREAD, &waiting) != 0 || waiting == 0;
}

}  // namespace

bool TerminalKeyboard::ReadOnce(int timeout_ms) {
  timeout(timeout_ms);
  wint_t ch = 0;
  // How long the terminal took to send it: bytes already waiting answer at once, however long the
  // program itself took to ask.
  const auto asked = std::chrono::steady_clock::now();
  int rc = get_wch(&ch);
  const auto waited =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
  if (rc == ERR) return false;
  if (rc == KEY_CODE_YES && ch == KEY_RESIZE) {
    // What was typed behind the request and not yet read goes with it, before the screen it hid is
    // drawn: a key typed once that screen shows is the operator's answer to it.
    if (display_.ShowingEnlargeRequest() && !display_.TooSmall()) {
      flushinp();
      decoder_.Reset();
    }
    display_.Resized();
    return true;
  }
  const InputEvent event =
      rc == KEY_CODE_YES ? CursesKeyEvent(static_cast<int>(ch)) : InputEvent{false, static_cast<int>(ch)};
  for (std::string& key : decoder_.Feed(event, waited)) Take(std::move(key));
  return true;
}

void TerminalKeyboard::Take(std::string key) {
  // Behind the request to enlarge the window the operator cannot see what a key would do: keys are
  // dropped there, and Ctrl+C ends the program as it would in a shell.
  if (display_.ShowingEnlargeRequest()) {
    if (key == "\x03") throw TerminationRequested(SIGINT);
    return;
  }
  keys_.push_back(std::move(key));
}

std::string TerminalKeyboard::NextKey(std::chrono::milliseconds wait) {
  ThrowIfTerminationRequested();
  auto deadline = std::chrono::steady_clock::now() + wait;
  while (keys_.empty() && terminal_.active()) {
    if (decoder_.pending()) {
      if (!ReadOnce(kSequenceGapMs)) {
        for (std::string& key : decoder_.Flush()) Take(std::move(key));
      }
    } else {
      // What curses holds or the terminal has sent already; then one wait for input until the
      // deadline, which a signal (termination, a resized window) ends early.
      const bool got = ReadOnce(0);
      ThrowIfTerminationRequested();
      if (got) continue;
      const auto now = std::chrono::steady_clock::now();
      if (now >= deadline) break;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
      pollfd input{STDIN_FILENO, POLLIN, 0};
      const int ready = poll(&input, 1, static_cast<int>(std::min<long long>(left, 60'000)));
      ThrowIfTerminationRequested();
      if (ready > 0 && !ReadOnce(0)) {
        // No keys can come any more: the program ends as it does when the terminal hangs up.
        if (InputEnded(STDIN_FILENO)) throw TerminationRequested(SIGHUP);
        std::this_thread::sleep_until(std::min(deadline, now + std::chrono::milliseconds(kSliceMs)));
      }
    }
  }
  ThrowIfTerminationRequested();
  if (keys_.empty()) return {};
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

void TerminalKeyboard::DiscardPending() {
  keys_.clear();
  decoder_.Reset();
  if (!terminal_.active()) return;
  flushinp();
}

}  // namespace duv
