// The real program in an 80x25 terminal: start-up, the main menu, the ENTER/EDIT screen, the
// closing notice, fatal errors, signals and the terminal's size.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <regex>
#include <thread>

#include "logbook_steps.h"
#include "support/earlier_version_locks.h"
#include "tmux_session.h"

namespace duv::e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Runs the real program in a tmux window, with a fresh temporary directory as its working
// directory, and checks what the operator sees, the exit status and the bytes left in the log. A
// test prepares the log first, starts the program, waits for a known text on the screen, and only
// then sends keys, a signal or a new size. That wait matters because the program draws in its own
// time, so a screen read at once could still be blank. Rows and columns count from 1, as in the
// program's own 80x25 layout.
constexpr const char* kBlock = "\u2588";

// The screen without the clock's cells, to compare two moments of the main menu.
std::string WithoutClock(std::string screen) {
  // The clock fills columns 61 to 68 of row 20. That row is rebuilt as 60 cells, eight '#' and the
  // last 12 cells, so it stays 80 wide and a second ticking over between two captures makes no
  // difference.
  std::string out;
  for (int r = 1; r <= 25; ++r) {
    std::string row = TextIn(screen, r, 1, 80);
    if (r == 20) row = TextIn(screen, r, 1, 60) + "########" + TextIn(screen, r, 69, 12);
    out += row + "\n";
  }
  return out;
}

// One working directory and the sessions started in it. Tests declare the Station before the
// session, so the session is destroyed first and the directory is not removed under a running
// program. Start() may be called again to open the same log with a new copy.
struct Station {
  TempDir dir;
  std::unique_ptr<TmuxSession> Start() {
    return std::make_unique<TmuxSession>(std::vector<std::string>{DUVLOG_BINARY}, dir.path());
  }
  fs::path log() const { return dir.path() / kLogFile; }
};

// A missing log is not an error: start-up creates it with zero bytes, and the count panel then
// shows 0.
TEST(StartUp, InAnEmptyDirectoryCreatesAnEmptyLogAndShowsNoRecords) {
  Station st;
  auto tm = st.Start();
  ASSERT_TRUE(tm->WaitUntil(MenuShown)) << tm->Screen();
  EXPECT_EQ(tm->TextAt(20, 8, 12), " 0  RECORD'S") << tm->Screen();
  ASSERT_TRUE(fs::exists(st.log()));
  EXPECT_TRUE(fs::is_regular_file(st.log()));
  EXPECT_EQ(fs::file_size(st.log()), 0u);
}

TEST(MainMenu, PanelsFramesAndShadowsLandOnTheirCells) {
  Station st;
  auto tm = st.Start();
  ASSERT_TRUE(tm->WaitUntil(MenuShown)) << tm->Screen();
  std::string screen = tm->Screen();
  // Frame edges, 1-based and inclusive. The shadow lies outside them, one row down and one column
  // right.
  struct Panel {
    int top, left, bottom, right;
  };
  // Welcome, station, options, record count, clock.
  for (Panel p : {Panel{2, 16, 7, 62}, Panel{10, 17, 12, 61}, Panel{15, 26, 23, 51}, Panel{19, 4, 21, 21},
                  Panel{19, 56, 21, 72}}) {
    SCOPED_TRACE("panel at " + std::to_string(p.top) + "," + std::to_string(p.left));
    EXPECT_EQ(TextIn(screen, p.top, p.left, 1), "\u2554");
    EXPECT_EQ(TextIn(screen, p.top, p.right, 1), "\u2557");
    EXPECT_EQ(TextIn(screen, p.bottom, p.left, 1), "\u255A");
    EXPECT_EQ(TextIn(screen, p.bottom, p.right, 1), "\u255D");
    for (int c = p.left + 1; c < p.right; ++c) {
      EXPECT_EQ(TextIn(screen, p.top, c, 1), "\u2550") << "column " << c;
      EXPECT_EQ(TextIn(screen, p.bottom, c, 1), "\u2550") << "column " << c;
    }
    for (int r = p.top + 1; r < p.bottom; ++r) {
      EXPECT_EQ(TextIn(screen, r, p.left, 1), "\u2551") << "row " << r;
      EXPECT_EQ(TextIn(screen, r, p.right, 1), "\u2551") << "row " << r;
    }
    // The shadow is shifted one cell from the frame. For the welcome panel {2, 16, 7, 62} it fills
    // row 8 from column 17 to 63 and column 63 from row 3 to 8; the two loops meet at the corner
    // (8, 63).
    for (int c = p.left + 1; c <= p.right + 1; ++c)
      EXPECT_EQ(TextIn(screen, p.bottom + 1, c, 1), kBlock) << "column " << c;
    for (int r = p.top + 1; r <= p.bottom + 1; ++r)
      EXPECT_EQ(TextIn(screen, r, p.right + 1, 1), kBlock) << "row " << r;
    // Nothing left of the shadow and above it.
    EXPECT_EQ(TextIn(screen, p.bottom + 1, p.left, 1), " ");
    // With the shadow starting one row below the top edge, the cell beside the top right corner
    // must stay blank: (2, 63) for the welcome panel.
    EXPECT_EQ(TextIn(screen, p.top, p.right + 1, 1), " ");
  }
  EXPECT_EQ(TextIn(screen, 3, 24, 29), " ****** W E L C O M E  ******");
  EXPECT_EQ(TextIn(screen, 11, 18, 43), " AMATEUR RADIO STATION (YOUR CALL SIGN)....");
  EXPECT_EQ(TextIn(screen, 16, 28, 23), "CHOOSE YOUR OPTIONS... ");
  EXPECT_EQ(TextIn(screen, 18, 28, 18), "(1) ENTER/EDIT Log");
  EXPECT_EQ(TextIn(screen, 22, 28, 21), "(5) QUIT THIS PROGRAM");
  // The checks above carry on after a failure, so the whole screen is printed once here and not
  // with each wrong cell.
  if (HasFailure()) ADD_FAILURE() << screen;
}

TEST(MainMenu, PanelsShowInTheirColours) {
  Station st;
  auto tm = st.Start();
  ASSERT_TRUE(tm->WaitUntil(MenuShown)) << tm->Screen();
  auto styles = tm->Styles();
  // Styles are indexed from 0 and the table below counts from 1: cell (20, 24) is styles[19][23].
  auto at = [&](int r, int c) { return styles[r - 1][c - 1]; };
  // Colour numbers in the terminal's order, where red is 1 and blue is 4.
  constexpr int kBlack = 0, kRed = 1, kBlue = 4, kMagenta = 5, kWhite = 7;
  struct Expect {
    int row, column, foreground, background;
    const char* what;
  };
  // A shadow cell is a full block, so its black foreground is what shows. Its background is still
  // checked and is that of the panel casting it.
  const Expect cases[] = {
      {20, 24, kWhite, kBlue, "screen background between panels"},
      {2, 16, kWhite, kMagenta, "welcome frame corner"},
      {3, 30, kWhite, kMagenta, "welcome text"},
      {8, 17, kBlack, kMagenta, "welcome bottom shadow"},
      {3, 63, kBlack, kMagenta, "welcome right shadow"},
      {11, 20, kWhite, kBlue, "station text"},
      {18, 30, kWhite, kRed, "option text"},
      {24, 30, kBlack, kRed, "options shadow"},
      {20, 9, kWhite, kRed, "record count"},
      {20, 62, kWhite, kRed, "clock"},
  };
  for (const Expect& e : cases) {
    EXPECT_EQ(at(e.row, e.column).foreground, e.foreground) << e.what;
    EXPECT_EQ(at(e.row, e.column).background, e.background) << e.what;
    EXPECT_FALSE(at(e.row, e.column).blink) << e.what;
  }
}

TEST(MainMenu, ClockRuns) {
  Station st;
  auto tm = st.Start();
  ASSERT_TRUE(tm->WaitUntil(MenuShown)) << tm->Screen();
  std::string first = tm->TextAt(20, 61, 8);
  EXPECT_TRUE(tm->WaitUntil(
      [&](const std::string& screen) {
        std::string now = TextIn(screen, 20, 61, 8);
        // The text must be a complete clock as well as a different one, or a half-drawn or
        // overwritten row would count as a tick.
        return IsClock(now) && now != first;
      },
      3s))
      << first << "\n"
      << tm->Screen();
}

TEST(MainMenu, WrongKeySoundsAndChangesNothing) {
  Station st;
  auto tm = st.Start();
  ASSERT_TRUE(tm->WaitUntil(MenuShown)) << tm->Screen();
  std::string before = WithoutClock(tm->Screen());
  // Bells are counted from the start of the session, so each wait is for one more than the count
  // read just before the key.
  int bells = tm->Bells();
  tm->SendKeys("x");
  ASSERT_TRUE(tm->WaitForBells(bells + 1)) << "the wrong key gave no tone";
  bells = tm->Bells();
  // An arrow key reaches the program as an escape sequence, not as one character, so it is tried
  // separately from a plain letter.
  tm->SendKey("Left");
  ASSERT_TRUE(tm->WaitForBells(bells + 1)) << "the arrow key gave no tone";
  EXPECT_EQ(WithoutClock(tm->Screen()), before);
  EXPECT_FALSE(tm->ExitStatus());
}

TEST(MainMenu, OneShowsTheEnterEditScreen) {
  Station st;
  auto tm = st.Start();
  ASSERT_TRUE(tm->WaitUntil(MenuShown)) << tm->Screen();
  tm->SendKeys("1");
  ASSERT_TRUE(tm->WaitForText("(1) Add New Data")) << tm->Screen();
  EXPECT_EQ(tm->TextAt(3, 15, 16), "(1) Add New Data");
  EXPECT_EQ(tm->TextAt(4, 15, 22), "(2) Edit Existing Data");
  EXPECT_EQ(tm->CharAt(2, 13), "\u2554");
  EXPECT_EQ(tm->CharAt(5, 39), "\u255D");
  // The record count belongs to the main menu; its absence shows that the menu was cleared and not
  // drawn over.
  EXPECT_EQ(tm->Screen().find("RECORD'S"), std::string::npos);
}

TEST(ClosingNotice, FiveShowsTheNoticeAndEndsWithZeroAfterSixSeconds) {
  Station st;
  const std::string log = LetterRecords(2);
  WriteFileBytes(st.log(), log);
  auto tm = st.Start();
  ASSERT_TRUE(tm->WaitUntil(MenuShown)) << tm->Screen();
  EXPECT_EQ(tm->TextAt(20, 8, 12), " 2  RECORD'S");
  tm->SendKeys("5");
  // Timing starts once the key has been sent, so the measured time can fall slightly short of the
  // full wait. The lower bound of 5.5 seconds allows for that.
  auto sent = Clock::now();
  ASSERT_TRUE(tm->WaitForText("take time to write one of these things")) << tm->Screen();
  EXPECT_EQ(tm->TextAt(12, 31, 13), " -D.U.V.- LOG");
  // The limit is longer than the 12 seconds accepted below, so a program that is merely slow fails
  // with its measured time, and only one that hangs fails here.
  std::optional<int> status = tm->WaitForExit(20s);
  auto took = std::chrono::duration<double>(Clock::now() - sent).count();
  ASSERT_TRUE(status.has_value()) << tm->Screen();
  EXPECT_EQ(*status, 0);
  EXPECT_GE(took, 5.5);
  EXPECT_LE(took, 12.0);
  // Viewing the menu and quitting must leave the records byte for byte as they were.
  EXPECT_EQ(ReadFileBytes(st.log()), log);

  // The notice stays in the terminal above the prompt (a 25-row window scrolls it up one row).
  std::string screen = tm->Screen();
  EXPECT_NE(screen.find("You've read all this stuff before, but it does"), std::string::npos) << screen;
  EXPECT_NE(screen.find("any new information/upgrades with DIDEDI !"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" -D.U.V.- LOG"), std::string::npos) << screen;
  ExpectTerminalRestored(*tm);
}

TEST(LogFile, ALogHeldByALogbookOfTheEarlierVersionReportsPermissionDenied) {
  Station st;
  const std::string log = LetterRecords(3);
  WriteFileBytes(st.log(), log);
  testing::EarlierVersionHold earlier(st.log().string(), testing::EarlierVersionHold::As::kLogbook);
  // The hold must be in place before the program starts. Without it the log would open normally
  // and the test would say nothing about locking.
  ASSERT_TRUE(earlier.held());
  auto second = st.Start();
  ASSERT_TRUE(second->WaitForText("Hit any key to return to system")) << second->Screen();
  std::string screen = second->Screen();
  EXPECT_TRUE(ReportShown(screen, "Permission denied")) << screen;
  EXPECT_EQ(screen.find("RECORD'S"), std::string::npos) << "the second copy drew its menu";
  EXPECT_EQ(PressUntilExit(*second, "k"), 1);
  ExpectTerminalRestored(*second);
  // The report stays, and one plain line under it says what happened.
  const std::string after = second->Screen();
  EXPECT_TRUE(ReportShown(after, "Permission denied")) << after;
  // The leading newline in the searched text requires the message to start at the left edge of its
  // own row.
  EXPECT_NE(after.find("\nduvlog: record.dat is in use by a logbook of an earlier version"),
            std::string::npos)
      << after;
  EXPECT_EQ(ReadFileBytes(st.log()), log);
}

TEST(LogFile, EveryByteValueInTheLogStillGivesTheMenu) {
  Station st;
  const std::string log = EveryByteLog();
  WriteFileBytes(st.log(), log);
  auto tm = st.Start();
  ASSERT_TRUE(tm->WaitUntil(MenuShown)) << tm->Screen();
  // Three digits start one column further left, so the line stays inside its panel.
  EXPECT_EQ(tm->TextAt(20, 7, 14), " 256  RECORD'S") << tm->Screen();
  // The 14 characters from column 7 end at column 20, so the panel's right edge in column 21 must
  // still be intact.
  EXPECT_EQ(tm->CharAt(20, 21), "\u2551");
  EXPECT_EQ(ReadFileBytes(st.log()), log);
}

TEST(FatalError, LogThatIsADirectoryIsReportedAndEndsWithOne) {
  Station st;
  // A directory at the log's path makes opening it fail whatever the user's permissions, so the
  // test also works for root.
  fs::create_directory(st.log());
  auto tm = st.Start();
  ASSERT_TRUE(tm->WaitForText("Hit any key to return to system")) << tm->Screen();
  std::string screen = tm->Screen();
  EXPECT_TRUE(ReportShown(screen, "Path/File access error")) << screen;
  EXPECT_EQ(screen.find("RECORD'S"), std::string::npos);
  // The program must still be waiting here; the key sent next is what ends it.
  EXPECT_FALSE(tm->ExitStatus());
  EXPECT_EQ(PressUntilExit(*tm, "Enter"), 1);
  // The report stays on the terminal.
  EXPECT_NE(tm->Screen().find("Path/File access error in module DUVLOG"), std::string::npos) << tm->Screen();
  ExpectTerminalRestored(*tm);
  // The failed open must neither remove the directory nor replace it with a file.
  EXPECT_TRUE(fs::is_directory(st.log()));
}

TEST(FatalError, ThePlaceIsTheSameInEveryRun) {
  std::string places[2];
  for (std::string& place : places) {
    // A new Station for each pass gives both runs the same starting state in different
    // directories, so the reported address may not depend on the path.
    Station st;
    fs::create_directory(st.log());
    auto tm = st.Start();
    ASSERT_TRUE(tm->WaitForText("Hit any key")) << tm->Screen();
    std::smatch m;
    // The match points into this string, so the string needs a name and must live until the
    // address is copied out of it.
    std::string screen = tm->Screen();
    ASSERT_TRUE(std::regex_search(screen, m, std::regex("at address ([0-9A-F]{4}:[0-9A-F]{4})"))) << screen;
    place = m[1];
  }
  EXPECT_EQ(places[0], places[1]);
}

// The parameter is the number of the signal to send.
class Signals : public ::testing::TestWithParam<int> {};

TEST_P(Signals, EndTheProgramCloseTheLogAndRestoreTheTerminal) {
  Station st;
  const std::string log = LetterRecords(1);
  WriteFileBytes(st.log(), log);
  auto tm = st.Start();
  ASSERT_TRUE(tm->WaitUntil(MenuShown)) << tm->Screen();
  ASSERT_TRUE(tm->Kill(GetParam()));
  // The expected status follows the shell's convention of 128 plus the signal number: 143 for
  // SIGTERM, 129 for SIGHUP and 130 for SIGINT. If the wait runs out there is no status, and the
  // comparison fails.
  EXPECT_EQ(tm->WaitForExit(), 128 + GetParam());
  ExpectTerminalRestored(*tm);
  EXPECT_EQ(ReadFileBytes(st.log()), log);
  // The lock went with the program: a new copy opens the log.
  auto again = st.Start();
  EXPECT_TRUE(again->WaitUntil(MenuShown)) << again->Screen();
}

INSTANTIATE_TEST_SUITE_P(TermHupInt, Signals, ::testing::Values(SIGTERM, SIGHUP, SIGINT));

// A key pressed behind the request would act on a screen the operator cannot see: it is dropped.
TEST(TerminalSize, ASmallWindowAsksToBeEnlargedAndTheKeysBehindTheRequestAreDropped) {
  Station st;
  auto tm = st.Start();
  ASSERT_TRUE(tm->WaitUntil(MenuShown)) << tm->Screen();
  // Too small both ways: the screen needs 80 columns and 25 rows.
  tm->Resize(60, 20);
  ASSERT_TRUE(tm->WaitForText("Please make this window larger")) << tm->Screen();
  EXPECT_EQ(tm->Screen().find("RECORD'S"), std::string::npos);
  tm->SendKeys("1");
  // Gives the program time to meet the key while the request is still up. If the window grew
  // first, the key would reach a visible menu and rightly open the next screen.
  std::this_thread::sleep_for(300ms);
  tm->Resize(100, 30);
  ASSERT_TRUE(tm->WaitUntil([](const std::string& screen) {
    return MenuShown(screen) && screen.find("Please make") == std::string::npos;
  })) << tm->Screen();
  EXPECT_EQ(tm->Screen().find("(1) Add New Data"), std::string::npos) << tm->Screen();
  // The same key now works, which shows that only the earlier press was dropped and that the
  // keyboard still responds after the resize.
  tm->SendKeys("1");
  ASSERT_TRUE(tm->WaitForText("(1) Add New Data")) << tm->Screen();
  EXPECT_EQ(tm->TextAt(3, 15, 16), "(1) Add New Data");
}

TEST(TerminalSize, ALargerWindowShowsTheScreenAtTheTopLeft) {
  Station st;
  // Built directly because Start() takes no size; the window here is 100 columns by 40 rows.
  auto tm = std::make_unique<TmuxSession>(std::vector<std::string>{DUVLOG_BINARY}, st.dir.path(),
                                          std::map<std::string, std::string>{}, 100, 40);
  ASSERT_TRUE(tm->WaitForText("RECORD'S")) << tm->Screen();
  EXPECT_EQ(tm->CharAt(2, 16), "\u2554");
  EXPECT_EQ(tm->TextAt(20, 8, 12), " 0  RECORD'S");
  // Row 26 is the first below the program's 25 rows and must be blank across the full width of the
  // window.
  EXPECT_EQ(tm->TextAt(26, 1, 100), std::string(100, ' '));
}

TEST(StartUp, WithoutATerminalItEndsWithAMessage) {
  TempDir dir;
  // Input comes from /dev/null and both outputs go into a pipe, so none of the three is a
  // terminal. Standard error is joined in so that the message is captured too.
  std::string command = "cd '" + dir.path().string() + "' && " DUVLOG_BINARY " </dev/null 2>&1 | cat";
  std::string out = ShellOutput(command);
  EXPECT_NE(out.find("duvlog: the screen must be a terminal"), std::string::npos) << out;
  // The terminal is checked before the log is opened, so a refused start leaves no empty log
  // behind.
  EXPECT_FALSE(fs::exists(dir.path() / "record.dat"));

  // The exit status, without the pipe.
  const testing::Finished ran = testing::Run({DUVLOG_BINARY}, {.cwd = dir.path(), .limit = 10s});
  // Checked first, since a run stopped at the limit has no exit status of its own to compare.
  ASSERT_FALSE(ran.timed_out);
  EXPECT_EQ(ran.status, 1);
}

TEST(StartUp, AnUnknownTerminalTypeEndsWithAMessage) {
  TempDir dir;
  TmuxSession tm({DUVLOG_BINARY}, dir.path(), {{"TERM", "no-such-terminal"}});
  EXPECT_EQ(tm.WaitForExit(), 1);
  // The text is looked for after the exit because it stays in the window; the 2 seconds only allow
  // tmux time to show it.
  EXPECT_TRUE(tm.WaitForText("terminal type 'no-such-terminal' is unknown", 2s)) << tm.Screen();
  EXPECT_FALSE(fs::exists(dir.path() / "record.dat"));
}

// A terminal that cannot place the cursor would get one scrambled line and a program running blind.
TEST(StartUp, ATerminalThatCannotPlaceTheCursorEndsWithAMessage) {
  TempDir dir;
  // "dumb" is a known terminal type with no cursor addressing, so it passes the lookup that stops
  // an unknown type and must be refused by a separate check.
  TmuxSession tm({DUVLOG_BINARY}, dir.path(), {{"TERM", "dumb"}});
  EXPECT_EQ(tm.WaitForExit(), 1);
  EXPECT_TRUE(tm.WaitForText("terminal type 'dumb' cannot place the cursor", 2s)) << tm.Screen();
  EXPECT_EQ(tm.Screen().find("RECORD'S"), std::string::npos) << tm.Screen();
  EXPECT_FALSE(fs::exists(dir.path() / "record.dat"));
}

}  // namespace
}  // namespace duv::e2e
