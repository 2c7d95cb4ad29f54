#include "duvlog_adif/progress_line.h"

#include <ostream>

namespace duv {
namespace {

constexpr auto kFirstAfter = std::chrono::seconds(1);
constexpr auto kRedrawAfter = std::chrono::milliseconds(250);
// The clock is read once every so many updates: an update comes with every record.
constexpr int kUpdatesPerLook = 1024;

}  // namespace

ProgressLine::ProgressLine(std::ostream& out, bool to_terminal, Clock clock)
    : out_(out), to_terminal_(to_terminal), clock_(std::move(clock)), start_(clock_()) {}

std::string ProgressLine::Text(long long done, long long total, bool estimated, double seconds) {
  std::string text =
      std::to_string(done) + " of " + (estimated ? "about " : "") + std::to_string(total) + " records";
  if (seconds > 0)
    text += ", " + std::to_string(static_cast<long long>(static_cast<double>(done) / seconds)) + " a second";
  return text;
}

void ProgressLine::Update(long long done, long long total, double part_read) {
  if (!to_terminal_ || ++calls_ % kUpdatesPerLook != 0) return;
  const auto now = clock_();
  if (now - start_ < kFirstAfter || (drawn_ && now - last_drawn_ < kRedrawAfter)) return;
  const bool estimated = total < 0;
  if (estimated) total = part_read > 0 ? static_cast<long long>(static_cast<double>(done) / part_read) : done;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  // Back to the line's start, the text, and the rest of the old line erased.
  out_ << '\r' << Text(done, total, estimated, seconds) << "\x1b[K" << std::flush;
  drawn_ = true;
  last_drawn_ = now;
}

void ProgressLine::Clear() {
  if (!drawn_) return;
  out_ << "\r\x1b[K" << std::flush;
  drawn_ = false;
}

}  // namespace duv
