// Faults of the real file system met by the real program: a file-size limit reached while
// contacts are saved, and a working directory that is gone before the log is opened. Each ends
// with the fatal-error report, status 1, the terminal given back and the log as it was.
#include <gtest/gtest.h>

#include <string>

#include "logbook_steps.h"
#include "tmux_session.h"

namespace duv::e2e {
namespace {

namespace fs = std::filesystem;

// From the main menu through the form: the same contact each time but for its callsign.
void EnterContactAs(TmuxSession& tm, const std::string& call) {
  EnterContact(tm, {call, "fn42", "12-24-1994", "21:05:00", "14.074", "cw", "y"});
}

std::string ContactRecord(const std::string& call) {
  std::string field = call;
  field.resize(10, ' ');
  return field + "FN42 12-24-199421:05:0014.074 CW  Y";
}

// bash counts the file-size limit in blocks of 1024 bytes.
struct SizeLimit {
  const char* name;
  int blocks;
  std::size_t records;  // in the log at start; one more contact still fits, the next does not
};

void PrintTo(const SizeLimit& c, std::ostream* out) { *out << c.name; }

class DiskFull : public ::testing::TestWithParam<SizeLimit> {};

TEST_P(DiskFull, TheContactPastTheLimitIsReportedAndEveryEarlierOneIsKept) {
  const SizeLimit& c = GetParam();
  TempDir dir;
  const fs::path log = dir.path() / "record.dat";
  const std::string before = LetterRecords(c.records);
  WriteFileBytes(log, before);
  const std::uint64_t limit = static_cast<std::uint64_t>(c.blocks) * 1024;
  ASSERT_LE((c.records + 1) * kRecordBytes, limit);
  ASSERT_GT((c.records + 2) * kRecordBytes, limit);

  TmuxSession tm({"/bin/bash", "-c", "ulimit -f " + std::to_string(c.blocks) + " && exec " DUVLOG_BINARY},
                 dir.path());
  EnterContactAs(tm, "k1abc");
  const std::string saved = before + ContactRecord("K1ABC");
  ASSERT_TRUE(tm.WaitUntil([&](const std::string& screen) {
    return MenuShown(screen) &&
           screen.find(" " + std::to_string(c.records + 1) + "  RECORD'S") != std::string::npos;
  })) << tm.Screen();
  EXPECT_EQ(ReadFileBytes(log), saved);

  EnterContactAs(tm, "w1aw");
  ASSERT_TRUE(tm.WaitForText("Hit any key to return to system"))
      << "exit status " << tm.ExitStatus().value_or(-1) << "\n"
      << tm.Screen();
  std::string screen = tm.Screen();
  EXPECT_NE(screen.find("Saving Data....(RECORD # " + std::to_string(c.records + 2) + " )"),
            std::string::npos)
      << screen;
  EXPECT_TRUE(ReportShown(screen, "Disk full")) << screen;
  EXPECT_FALSE(tm.ExitStatus()) << "the program ended before the report's key";
  EXPECT_EQ(PressUntilExit(tm, "k"), 1) << tm.Screen();
  EXPECT_TRUE(ReportShown(tm.Screen(), "Disk full")) << "the report stays on the terminal\n" << tm.Screen();
  ExpectTerminalRestored(tm);

  // Every record saved before is there, whole, and nothing of the refused one: the part of it the
  // file took before the limit was cut away again.
  EXPECT_EQ(ReadFileBytes(log), saved);

  // Opened again without the limit, the log counts the records saved before the fault.
  TmuxSession again({DUVLOG_BINARY}, dir.path());
  ASSERT_TRUE(again.WaitUntil(MenuShown)) << again.Screen();
  const std::string count = std::to_string(c.records + 1);
  EXPECT_EQ(again.TextAt(20, 8 - static_cast<int>(count.size() > 2 ? count.size() - 2 : 0),
                         static_cast<int>(count.size()) + 11),
            " " + count + "  RECORD'S")
      << again.Screen();
}

INSTANTIATE_TEST_SUITE_P(
    Limits, DiskFull,
    // 1024 bytes end inside record 23, so its write is cut short; 46080 bytes end exactly after
    // record 1024, so the write of record 1025 starts at the limit and is refused outright.
    ::testing::Values(SizeLimit{"RecordCrossesTheLimit", 1, 21},
                      SizeLimit{"RecordStartsAtTheLimit", 45, 1023}),
    [](const ::testing::TestParamInfo<SizeLimit>& info) { return std::string(info.param.name); });

TEST(MissingDirectory, ACurrentDirectoryRemovedBeforeStartUpIsReportedAsPathNotFound) {
  TempDir dir;
  TmuxSession tm({"/bin/sh", "-c", "mkdir gone && cd gone && rmdir ../gone && exec " DUVLOG_BINARY},
                 dir.path());
  ASSERT_TRUE(tm.WaitForText("Hit any key to return to system")) << tm.Screen();
  std::string screen = tm.Screen();
  EXPECT_TRUE(ReportShown(screen, "Path not found")) << screen;
  EXPECT_EQ(screen.find("RECORD'S"), std::string::npos) << "a menu was drawn";
  EXPECT_FALSE(tm.ExitStatus());
  EXPECT_EQ(PressUntilExit(tm, "k"), 1) << tm.Screen();
  EXPECT_TRUE(ReportShown(tm.Screen(), "Path not found")) << tm.Screen();
  ExpectTerminalRestored(tm);
  // No log was made anywhere, the directory the shell started in included.
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
}  // namespace duv::e2e
