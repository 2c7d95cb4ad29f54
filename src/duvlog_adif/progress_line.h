// A line on the terminal that says how far a long import or export has come: shown once the work
// has run a second, redrawn in place a few times a second, and wiped at the end. Nothing at all is
// written when standard error is not a terminal.
#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <string>

namespace duv {

class ProgressLine {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // `to_terminal` is whether `out` is a terminal; what is counted is records.
  ProgressLine(std::ostream& out, bool to_terminal, Clock clock = std::chrono::steady_clock::now);
  ~ProgressLine() { Clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // `done` of `total` records; a total of -1 is not known yet, and is then estimated from the
  // part of the file read (0 to 1).
  void Update(long long done, long long total, double part_read = 0);
  // The line wiped, when one was drawn.
  void Clear();

  // "1234 of 5000 records, 617 a second", or "1234 of about 5000 records, ..." for an estimate.
  static std::string Text(long long done, long long total, bool estimated, double seconds);

 private:
  std::ostream& out_;
  bool to_terminal_;
  Clock clock_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_drawn_;
  bool drawn_ = false;
  int calls_ = 0;
};

}  // namespace duv
