/*
 * Asks a terminal that is too small to enlarge itself, then polls its reported size until it fits
 * or the wait runs out. False also covers an unknown size and a failed write.
 */
#include "terminal/window_size.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <thread>

namespace duv {
namespace {

struct Size {
  int rows = 0;
  int columns = 0;
};

// Nothing known is 0 x 0.
Size WindowSize(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0) return {};
  return {size.ws_row, size.ws_col};
}

// A write may take only part of the bytes, so the rest is sent from where it stopped; an
// interrupted one is repeated.
bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool AskTerminalToGrow(int fd, int height, int width, std::chrono::milliseconds wait) {
  const Size now = WindowSize(fd);
  if (now.rows == 0 || now.columns == 0) return false;
  auto large_enough = [&](const Size& size) { return size.rows >= height && size.columns >= width; };
  if (large_enough(now)) return true;
  // The larger value is taken per dimension, so neither shrinks: 24 x 100 with 25 x 80 needed asks
  // for 25 rows and 100 columns.
  const std::string request = "\x1b[8;" + std::to_string(std::max(now.rows, height)) + ";" +
                              std::to_string(std::max(now.columns, width)) + "t";
  if (!WriteAll(fd, request)) return false;
  // The terminal answers by resizing, or not at all: there is nothing to read back.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (large_enough(WindowSize(fd))) return true;
  }
  return false;
}

}  // namespace duv
