// A log the operator may read but not write is told when the Enter/Edit choice is asked for,
// before a contact is typed, with the system's reason on the line left after the screen; the log is
// left as it was. The tests run as root, for whom a file's mode bits refuse nothing, so the program
// then runs under an unprivileged user (setpriv), as an operator would meet the log. A save that
// the disk fails is told by the disk's reason, never as the printer's.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fuse_mount.h"
#include "logbook_steps.h"
#include "tmux_session.h"

namespace duv::e2e {
namespace {

namespace fs = std::filesystem;

// The logbook as an operator without root's privileges runs it.
std::vector<std::string> AsOperator() {
  if (::geteuid() != 0) return {DUVLOG_BINARY};
  return {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", DUVLOG_BINARY};
}

struct Refusal {
  const char* name;
  mode_t log_mode;
};

void PrintTo(const Refusal& r, std::ostream* out) { *out << r.name; }

class ReadOnlyLog : public ::testing::TestWithParam<Refusal> {};

TEST_P(ReadOnlyLog, IsToldBeforeAContactIsTypedWithItsCause) {
  const Refusal& r = GetParam();
  LogFolder folder(FixtureRecord("W1AW", "FN31", "CW"));
  const std::string before = folder.LogBytes();
  fs::permissions(folder.dir.path(), fs::perms(0755));
  fs::permissions(folder.LogPath(), fs::perms(r.log_mode));
  TmuxSession tm(
      AsOperator(), folder.dir.path(),
      {{"HOME", folder.dir.path().string()}, {"XDG_CONFIG_HOME", (folder.dir.path() / "config").string()}});
  ASSERT_TRUE(tm.WaitUntil(MenuShown)) << tm.Screen();
  // The log is still there to be looked at: its one contact is counted.
  EXPECT_NE(tm.Screen().find("1  RECORD'S"), std::string::npos) << tm.Screen();
  tm.SendKeys("1");
  ASSERT_TRUE(tm.WaitForText("Hit any key to return to system")) << tm.Screen();
  EXPECT_NE(tm.Screen().find("Path/File access error in module DUVLOG"), std::string::npos) << tm.Screen();
  EXPECT_EQ(tm.Screen().find("Add New Data"), std::string::npos) << "the choice was offered";
  EXPECT_EQ(PressUntilExit(tm, "k"), 1) << tm.Screen();
  const std::string screen = tm.Screen();
  EXPECT_NE(screen.find("duvlog: record.dat may be read but not written (Permission denied)"),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("printer"), std::string::npos) << screen;
  ExpectTerminalRestored(tm);
  EXPECT_EQ(folder.LogBytes(), before);
}

INSTANTIATE_TEST_SUITE_P(EveryMode, ReadOnlyLog,
                         ::testing::Values(Refusal{"read_only_for_all", 0444},
                                           Refusal{"owners_own_only", 0644}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FailingDisk, ASaveTheDiskFailsIsToldByTheDisksReasonNotAsThePrinters) {
  TempDir dir;
  FuseFolder fuse(dir.path(), /*writes_fail=*/true);
  ASSERT_TRUE(fuse.Mounted()) << fuse.why();
  const fs::path config = dir.path() / "config";
  fs::create_directories(config / "duvlog");
  WriteFileBytes(config / "duvlog" / "duvlog.conf", "log-on-fuse = allow\n");
  TmuxSession tm({DUVLOG_BINARY}, fuse.at(), {{"XDG_CONFIG_HOME", config.string()}});
  ASSERT_TRUE(tm.WaitUntil(MenuShown)) << tm.Screen();
  EnterContact(tm, {"k1abc", "fn42", "12-24-1994", "21:05:00", "14.074", "cw", "y"});
  ASSERT_TRUE(tm.WaitForText("Hit any key to return to system")) << tm.Screen();
  EXPECT_NE(tm.Screen().find("Device I/O error in module DUVLOG"), std::string::npos) << tm.Screen();
  EXPECT_EQ(PressUntilExit(tm, "k"), 1) << tm.Screen();
  const std::string screen = tm.Screen();
  EXPECT_NE(screen.find("duvlog: record.dat: Input/output error"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("printer"), std::string::npos) << screen;
}

}  // namespace
}  // namespace duv::e2e
