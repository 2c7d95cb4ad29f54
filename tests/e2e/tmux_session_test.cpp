// The harness itself, on a plain shell program: what it shows, the keys it sends, the status it keeps.
#include "tmux_session.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace duv::e2e {
namespace {

TEST(TmuxSession, ShowsThePaneAsEightyByTwentyFiveCells) {
  TempDir dir;
  // The program prints "ab" last, so once it shows, both tput answers are on the pane too. The
  // shell's printf turns the octal escapes into the three UTF-8 bytes of one box character, and
  // the sleep keeps the program running meanwhile.
  TmuxSession tm({"sh", "-c", "tput cols; tput lines; printf '\\342\\225\\224ab'; sleep 5"}, dir.path());
  ASSERT_TRUE(tm.WaitForText("ab")) << tm.Screen();
  auto rows = tm.Rows();
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(tm.TextAt(1, 1, 2), "80");
  EXPECT_EQ(tm.TextAt(2, 1, 2), "25");
  EXPECT_EQ(tm.CharAt(3, 1), "\u2554");
  EXPECT_EQ(tm.TextAt(3, 2, 3), "ab ");
  // Counts characters, not bytes: row 3 holds a three-byte character and still has to come to 80.
  for (const auto& row : rows) EXPECT_EQ(SplitUtf8(row).size(), 80u);
}

TEST(TmuxSession, KeepsTheExitStatusAndTheLastScreen) {
  TempDir dir;
  TmuxSession tm({"sh", "-c", "read line; echo \"got $line\"; exit 3"}, dir.path());
  // The shell is blocked in read until Enter arrives, so there can be no status yet.
  EXPECT_FALSE(tm.ExitStatus());
  tm.SendKeys("x y");
  tm.SendKey("Enter");
  EXPECT_EQ(tm.WaitForExit(), 3);
  EXPECT_TRUE(tm.WaitForText("got x y", 1s)) << tm.Screen();
}

TEST(TmuxSession, RunsInTheGivenDirectoryWithTheGivenEnvironment) {
  TempDir dir;
  TmuxSession tm({"sh", "-c", "pwd; echo \"$DUV_MARK $TERM\"; locale charmap"}, dir.path(),
                 {{"DUV_MARK", "m'k"}});
  ASSERT_EQ(tm.WaitForExit(), 0);
  std::string screen = tm.Screen();
  // Looks for the folder's last name alone, since pwd may spell the path above it differently, for
  // instance through a symbolic link.
  EXPECT_NE(screen.find(dir.path().filename().string()), std::string::npos) << screen;
  EXPECT_NE(screen.find("m'k xterm-256color"), std::string::npos) << screen;
  EXPECT_NE(screen.find("UTF-8"), std::string::npos) << screen;
}

TEST(TmuxSession, KillReachesTheProgramItself) {
  TempDir dir;
  TmuxSession tm({"sleep", "30"}, dir.path());
  ASSERT_TRUE(tm.ProgramPid());
  EXPECT_TRUE(tm.Kill(SIGTERM));
  // SIGTERM is 15, so the status is 143.
  EXPECT_EQ(tm.WaitForExit(), 128 + SIGTERM);
  EXPECT_FALSE(tm.Kill(SIGTERM));
}

TEST(TmuxSession, WaitGivesUpAtItsBound) {
  TempDir dir;
  TmuxSession tm({"sleep", "30"}, dir.path());
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(tm.WaitForText("never", 300ms));
  // The slack allows for a loaded machine but stays under the 10 s default, so a wait that ignored
  // its 300 ms argument would fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(TmuxSession, CapturesColours) {
  TempDir dir;
  TmuxSession tm({"sh", "-c", "printf 'a\\033[31;44mred\\033[0m\\n\\033[1;95mB\\033[0m'; sleep 5"},
                 dir.path());
  ASSERT_TRUE(tm.WaitForText("red"));
  EXPECT_NE(tm.ScreenWithColours().find("\033[31"), std::string::npos);
  auto styles = tm.Styles();
  ASSERT_EQ(styles.size(), 25u);
  // Indexes count from 0: 'a' is cell 0, "red" cells 1 to 3, and cell 4 follows the reset; -1
  // means the default colour. SGR 95 is bright colour 5, hence 8 + 5 = 13 on the next row.
  EXPECT_EQ(styles[0][0].foreground, -1);
  EXPECT_EQ(styles[0][1].foreground, 1);
  EXPECT_EQ(styles[0][1].background, 4);
  EXPECT_EQ(styles[0][3].background, 4);
  EXPECT_EQ(styles[0][4].background, -1);
  EXPECT_EQ(styles[1][0].foreground, 13);
}

TEST(TmuxSession, CountsBellsAndReadsPaneFormats) {
  TempDir dir;
  // The read holds the bell back until Enter is sent, so the count of 0 can be checked without a
  // race.
  TmuxSession tm({"sh", "-c", "read a; printf '\\a'; sleep 5"}, dir.path());
  ASSERT_TRUE(tm.ProgramPid());
  EXPECT_EQ(tm.Bells(), 0);
  tm.SendKey("Enter");
  EXPECT_TRUE(tm.WaitForBells(1));
  EXPECT_EQ(tm.Format("#{pane_width}x#{pane_height}"), "80x25");
  tm.Resize(60, 20);
  EXPECT_EQ(tm.Format("#{pane_width}x#{pane_height}"), "60x20");
}

}  // namespace
}  // namespace duv::e2e
