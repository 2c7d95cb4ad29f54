// The logbook started in a terminal window smaller than 80x25, on a pseudo-terminal of the test's
// own that plays the terminal: it answers the request to grow (CSI 8 ; rows ; columns t) by
// resizing, as many desktop terminals do, or ignores it, as others do. A window that grows shows
// the main menu at once; one that does not shows the request to enlarge it.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "pty_run.h"

namespace duv::e2e {
namespace {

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
    PtyRun run(DUVLOG_BINARY, {.rows = size.rows, .columns = size.columns});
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
  PtyRun small(DUVLOG_BINARY, {.rows = 24});
  ASSERT_TRUE(small.started());
  EXPECT_TRUE(small.ReadUntil([](const std::string& out) { return Says(out, kEnlarge); })) << small.output();
  EXPECT_NE(small.output().find("\x1b[8;25;80t"), std::string::npos);
  EXPECT_FALSE(Says(small.output(), kMenu));
  small.Resize(25, 80);  // the operator drags the window larger
  EXPECT_TRUE(small.ReadUntil([](const std::string& out) { return Says(out, kMenu); })) << small.output();
  small.Type("1");
  EXPECT_TRUE(small.ReadUntil([](const std::string& out) { return Says(out, kEntryChoice); }))
      << small.output();

  PtyRun fits(DUVLOG_BINARY);
  ASSERT_TRUE(fits.started());
  EXPECT_TRUE(fits.ReadUntil([](const std::string& out) { return Says(out, kMenu); })) << fits.output();
  EXPECT_FALSE(std::regex_search(fits.output(), std::regex("\x1b\\[8;[0-9]+;[0-9]+t"))) << fits.output();
}

}  // namespace
}  // namespace duv::e2e
