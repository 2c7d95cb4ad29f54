// The progress line of a long import or export, on a clock the test moves.
#include "duvlog_adif/progress_line.h"

#include <gtest/gtest.h>

#include <sstream>

namespace duv {
namespace {

using std::chrono::milliseconds;

// Drives a ProgressLine with a clock that stands still until the test moves it, and checks the
// bytes it writes to a string stream. The line reads the time through a function that points back
// into Work, so the Work has to outlive it. The inner blocks end the line's life early, which lets
// the test see what its destruction writes.
struct Work {
  std::chrono::steady_clock::time_point now{};
  std::ostringstream err;
  ProgressLine Line(bool to_terminal) {
    return ProgressLine(err, to_terminal, [this] { return now; });
  }
  // As many updates as the line takes between two looks at the clock.
  void Records(ProgressLine& line, long long done, long long total, double part = 0) {
    for (int i = 0; i < 1024; ++i) line.Update(done, total, part);
  }
};

TEST(ProgressLine, ShownAfterASecondRedrawnInPlaceAndWipedAtTheEnd) {
  Work run;
  {
    ProgressLine line = run.Line(true);
    run.now += milliseconds(900);
    run.Records(line, 900, 4000);
    EXPECT_EQ(run.err.str(), "") << "nothing in the first second";
    run.now += milliseconds(1100);
    run.Records(line, 2000, 4000);
    EXPECT_EQ(run.err.str(), "\r2000 of 4000 records, 1000 a second\x1b[K");
    const std::size_t first = run.err.str().size();
    run.now += milliseconds(100);
    run.Records(line, 2100, 4000);
    EXPECT_EQ(run.err.str().size(), first) << "not redrawn more than a few times a second";
    run.now += milliseconds(400);
    run.Records(line, 2500, -1, 0.25);
    // At 2.5 seconds, 2500 records make 1000 a second. With the total given as -1 it is estimated
    // from the part done: 2500 / 0.25 = 10000.
    EXPECT_EQ(run.err.str().substr(first), "\r2500 of about 10000 records, 1000 a second\x1b[K");
  }
  // The first erase ends the last drawing; the second comes from the line's destruction.
  EXPECT_TRUE(run.err.str().ends_with("\x1b[K\r\x1b[K")) << "wiped when the work ends";

  Work quick;
  {
    ProgressLine line = quick.Line(true);
    quick.Records(line, 10, 10);
  }
  EXPECT_EQ(quick.err.str(), "") << "work done within a second shows nothing, and wipes nothing";
}

TEST(ProgressLine, NothingWhenStandardErrorIsNotATerminal) {
  Work run;
  {
    ProgressLine line = run.Line(false);
    for (int step = 0; step < 10; ++step) {
      run.now += milliseconds(500);
      run.Records(line, step * 100, 1000);
    }
  }
  EXPECT_EQ(run.err.str(), "");
}

}  // namespace
}  // namespace duv
