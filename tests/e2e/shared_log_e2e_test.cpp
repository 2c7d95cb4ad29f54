// One log, many writers, through the real programs: a running logbook follows what an import adds,
// two logbooks saving at once each get a record of their own, a logbook of the earlier version's
// locking and this one keep each other out, and a log on a FUSE file system is not shared.
#include <gtest/gtest.h>
#include <sys/vfs.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>

#include "fuse_mount.h"
#include "logbook_steps.h"
#include "support/earlier_version_locks.h"
#include "support/subprocess.h"
#include "tmux_session.h"

namespace duv::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// A record is a fixed 45 bytes with no separator counted, so record n starts at byte (n - 1) * 45;
// record 8, for instance, starts at byte 315. The size and offset checks below rest on this.
constexpr std::size_t kRecordBytes = 45;

// The number in each tag is the length of the value after it, so an edited value needs its tag
// changed too. The two contacts differ on purpose: a four-digit time against a six-digit one, a
// grid square against none, and tags and callsigns in mixed case.
const char* const kTwoContacts =
    "Exported by another logger\r\n<ADIF_VER:5>3.1.4\r\n<EOH>\r\n"
    "<call:6>dl1abc <gridsquare:4>JO62 <qso_date:8>20230102 <time_on:4>0930 <freq:6>14.074 <mode:3>FT8 "
    "<eor>\r\n"
    "<call:5>OK1XY <qso_date:8>20230102 <time_on:6>235959 <freq:5>7.030 <mode:2>CW <EOR>\r\n";

// The tool runs inside dir, so relative names such as two.adi are looked up there, beside the log
// under test. A run is limited to 30 seconds, and callers judge it by its status, out and err.
testing::Finished RunAdif(const std::filesystem::path& dir, const std::vector<std::string>& args,
                          const std::map<std::string, std::string>& env = {}) {
  std::vector<std::string> argv{DUVLOG_ADIF_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return testing::Run(argv, {.cwd = dir, .env = env, .limit = std::chrono::seconds(30)});
}

// With a one-digit count the text is 12 characters long, which is the width the tests read at row
// 20, column 8. A count of 10 or more would need a wider read.
std::string CountText(int count) { return " " + std::to_string(count) + "  RECORD'S"; }

// The number in "Saving Data....(RECORD # n )" once it shows, or 0.
int SavedAs(TmuxSession& tm) {
  static const std::regex kNotice(R"(Saving Data\.\.\.\.\(RECORD # (\d+) \))");
  int number = 0;
  // The number is taken inside the predicate, from the very screen that matched, since the notice
  // may be gone by a later read. A wait that runs out leaves 0, which is no record number and so
  // fails the caller's check.
  tm.WaitUntil([&](const std::string& screen) {
    std::smatch found;
    if (!std::regex_search(screen, found, kNotice)) return false;
    number = std::stoi(found[1]);
    return true;
  });
  return number;
}

TEST(SharedLog, TheMenuFollowsAnImportAndTwoLogbooksSavingAtOnceGetRecordsOfTheirOwn) {
  TempDir dir;
  WriteFileBytes(dir.path() / "record.dat", LetterRecords(5));
  WriteFileBytes(dir.path() / "two.adi", kTwoContacts);
  TmuxSession first({DUVLOG_BINARY}, dir.path());
  ASSERT_TRUE(first.WaitUntil(MenuShown)) << first.Screen();
  EXPECT_EQ(first.TextAt(20, 8, 12), CountText(5)) << first.Screen();

  const testing::Finished import = RunAdif(dir.path(), {"import", "two.adi", "--zone", "utc"});
  ASSERT_EQ(import.status, 0) << import.err;
  EXPECT_EQ(import.out, "Added 2 contacts; the log now holds 7 records.\n");
  // Taken once the import has ended, so the time the tool itself needed does not count against the
  // logbook.
  const Clock::time_point imported = Clock::now();
  // The count follows within two of the clock's ticks, and the clock is never seen blank.
  int blank_clocks = 0;
  // The wait allows five seconds although two is the bound checked below, so a slow menu fails
  // with its lateness shown and not merely as a count that never came.
  const bool followed = first.WaitUntil(
      [&](const std::string&) {
        // The clock is looked at on each poll, before the count, so a redraw that blanks it is
        // noticed if a poll falls within it.
        if (!IsClock(first.TextAt(20, 61, 8))) ++blank_clocks;
        return first.TextAt(20, 8, 12) == CountText(7);
      },
      std::chrono::seconds(5));
  ASSERT_TRUE(followed) << first.Screen();
  EXPECT_LT(Clock::now() - imported, std::chrono::seconds(2));
  EXPECT_EQ(blank_clocks, 0);

  // The imported contact is found.
  first.SendKeys("2");
  // Typed in lower case, yet the contact is expected to be shown as OK1XY.
  Answer(first, "ENTER CALLSIGN TO BE FOUND? ", "ok1xy");
  ASSERT_TRUE(first.WaitForText("Press any key to continue...")) << first.Screen();
  EXPECT_NE(first.Screen().find("CALLSIGN: OK1XY"), std::string::npos) << first.Screen();
  first.SendKeys(" ");
  Answer(first, "Find More (Y/N)?", "N");
  ASSERT_TRUE(first.WaitUntil(MenuShown)) << first.Screen();

  // A second logbook on the same log; both save at once.
  TmuxSession second({DUVLOG_BINARY}, dir.path());
  ASSERT_TRUE(second.WaitUntil(MenuShown)) << second.Screen();
  EXPECT_EQ(second.TextAt(20, 8, 12), CountText(7)) << second.Screen();
  // Six answers leave the form waiting at its seventh question, kFormPrompts[6], so both logbooks
  // can be brought to the same point before either saves.
  const std::vector<std::string> answers = {"w1aw", "fn31", "", "", "7.030", "cw"};
  EnterContact(first, answers);
  EnterContact(second, {"k1abc", "fn42", "", "", "14.074", "ft8"});
  ASSERT_TRUE(first.WaitForText(kFormPrompts[6])) << first.Screen();
  ASSERT_TRUE(second.WaitForText(kFormPrompts[6])) << second.Screen();
  // The last answer is typed into both forms first, leaving just the Enter key between each of
  // them and its save.
  first.SendKeys("n");
  second.SendKeys("n");
  // The two Enter keys are sent from two threads so that the saves overlap as closely as possible.
  // The join comes before the second session is used again from this thread.
  std::thread other([&] { second.SendKey("Enter"); });
  first.SendKey("Enter");
  other.join();
  const int a = SavedAs(first), b = SavedAs(second);
  // The log held 7 records, so the saves must take 8 and 9, but either logbook may come first.
  // Equal numbers would mean one contact written over the other.
  EXPECT_TRUE((a == 8 && b == 9) || (a == 9 && b == 8)) << a << " and " << b;
  const std::string log = ReadFileBytes(dir.path() / "record.dat");
  ASSERT_EQ(log.size(), 9 * kRecordBytes);
  // The callsign field is 10 bytes, padded with blanks. Looking it up by the number each logbook
  // announced proves that the notice and the place written agree.
  EXPECT_EQ(log.substr(static_cast<std::size_t>(a - 1) * kRecordBytes, 10), "W1AW      ");
  EXPECT_EQ(log.substr(static_cast<std::size_t>(b - 1) * kRecordBytes, 10), "K1ABC     ");
  // Each menu then counts both.
  EXPECT_TRUE(first.WaitUntil([&](const std::string& screen) {
    return MenuShown(screen) && first.TextAt(20, 8, 12) == CountText(9);
  })) << first.Screen();
  EXPECT_TRUE(second.WaitUntil([&](const std::string& screen) {
    return MenuShown(screen) && second.TextAt(20, 8, 12) == CountText(9);
  })) << second.Screen();
}

TEST(SharedLog, ALogbookOfTheEarlierVersionsLockingAndThisOneKeepEachOtherOutInEitherOrder) {
  using testing::EarlierVersionHold;
  TempDir dir;
  const std::filesystem::path log = dir.path() / "record.dat";
  WriteFileBytes(log, LetterRecords(3));
  {
    // This one first: the earlier logbook's exclusive flock is refused.
    TmuxSession tm({DUVLOG_BINARY}, dir.path());
    // The menu must be up before the other hold is tried, for only then is the log known to be
    // open here.
    ASSERT_TRUE(tm.WaitUntil(MenuShown)) << tm.Screen();
    EarlierVersionHold earlier(log.string(), EarlierVersionHold::As::kLogbook);
    EXPECT_FALSE(earlier.held());
    tm.SendKeys("5");
    // The logbook has to be gone before the second half, or its own lock would refuse the hold
    // taken there.
    ASSERT_TRUE(tm.WaitForExit(std::chrono::seconds(15)).has_value()) << tm.Screen();
  }
  // The earlier one first: this one stops with its report and says who holds the log.
  EarlierVersionHold earlier(log.string(), EarlierVersionHold::As::kLogbook);
  ASSERT_TRUE(earlier.held());
  TmuxSession tm({DUVLOG_BINARY}, dir.path());
  ASSERT_TRUE(tm.WaitForText("Hit any key to return to system")) << tm.Screen();
  EXPECT_TRUE(ReportShown(tm.Screen(), "Permission denied")) << tm.Screen();
  EXPECT_EQ(PressUntilExit(tm, "k"), 1);
  EXPECT_NE(tm.Screen().find("duvlog: record.dat is in use by a logbook of an earlier version"),
            std::string::npos)
      << tm.Screen();
  EXPECT_EQ(ReadFileBytes(log), LetterRecords(3));
}

TEST(SharedLog, ALogOnFuseIsRefusedForSharingUnlessTheSettingsAllowIt) {
  TempDir dir;
  FuseFolder fuse(dir.path());
  ASSERT_TRUE(fuse.Mounted()) << fuse.why();
  const std::filesystem::path log = fuse.at() / "record.dat";
  WriteFileBytes(log, LetterRecords(2));
  WriteFileBytes(fuse.at() / "two.adi", kTwoContacts);
  {
    TmuxSession tm({DUVLOG_BINARY}, fuse.at());
    ASSERT_TRUE(tm.WaitForText("Hit any key to return to system")) << tm.Screen();
    EXPECT_TRUE(ReportShown(tm.Screen(), "Permission denied")) << tm.Screen();
    EXPECT_EQ(PressUntilExit(tm, "k"), 1);
    const std::string screen = tm.Screen();
    for (const char* said :
         {"duvlog: record.dat lies on a FUSE file system", "ssh -t host duvlog", "log-on-fuse = allow"})
      EXPECT_NE(screen.find(said), std::string::npos) << said << "\n" << screen;
  }
  // The import tool keeps the same rule as the logbook, and the log must come out of the refusal
  // with its two records unchanged.
  const testing::Finished refused = RunAdif(fuse.at(), {"import", "two.adi", "--zone", "utc"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("record.dat lies on a FUSE file system"), std::string::npos) << refused.err;
  EXPECT_EQ(ReadFileBytes(log), LetterRecords(2));

  // The operator who knows no other machine writes the folder says so.
  const std::filesystem::path config = dir.path() / "config";
  std::filesystem::create_directories(config / "duvlog");
  WriteFileBytes(config / "duvlog" / "duvlog.conf", "log-on-fuse = allow\n");
  // The same environment goes to the import and to the logbook, so both read the one settings
  // file.
  const std::map<std::string, std::string> env{{"XDG_CONFIG_HOME", config.string()}};
  const testing::Finished allowed = RunAdif(fuse.at(), {"import", "two.adi", "--zone", "utc"}, env);
  EXPECT_EQ(allowed.status, 0) << allowed.err;
  TmuxSession tm({DUVLOG_BINARY}, fuse.at(), env);
  ASSERT_TRUE(tm.WaitUntil(MenuShown)) << tm.Screen();
  // Two records at the start and two imported make four.
  EXPECT_EQ(tm.TextAt(20, 8, 12), CountText(4)) << tm.Screen();
  tm.SendKeys("5");
  EXPECT_TRUE(tm.WaitForExit(std::chrono::seconds(15)).has_value()) << tm.Screen();
}

TEST(SharedLog, ALogShortenedOrReplacedUnderARunningLogbookIsToldAndNeverWrittenOver) {
  TempDir dir;
  const std::filesystem::path log = dir.path() / "record.dat";
  WriteFileBytes(log, LetterRecords(5));
  TmuxSession tm({DUVLOG_BINARY}, dir.path());
  ASSERT_TRUE(tm.WaitUntil(MenuShown)) << tm.Screen();

  // A backup of two records restored in place: counted, told, and the next contact is record 3.
  const std::string backup = LetterRecords(5).substr(0, 2 * kRecordBytes);
  WriteFileBytes(log, backup);
  ASSERT_TRUE(tm.WaitForText("record.dat was shortened by another program")) << tm.Screen();
  EXPECT_EQ(tm.TextAt(20, 8, 12), CountText(2)) << tm.Screen();
  // The logbook began with five records. Saving by that old count would write at byte 225 and
  // leave a gap of three empty records after byte 90; the new contact must start at byte 90
  // instead.
  EnterContact(tm, {"w1aw", "fn31", "", "", "7.030", "cw", "n"});
  ASSERT_TRUE(tm.WaitForText("Saving Data....(RECORD # 3 )")) << tm.Screen();
  ASSERT_TRUE(tm.WaitUntil([&](const std::string& screen) {
    return MenuShown(screen) && tm.TextAt(20, 8, 12) == CountText(3);
  })) << tm.Screen();
  EXPECT_EQ(ReadFileBytes(log).size(), 3 * kRecordBytes);
  EXPECT_EQ(ReadFileBytes(log).substr(0, 2 * kRecordBytes), backup) << "no empty records, nothing over";

  // Edited with sed -i, which writes a new file and renames it over the log.
  std::filesystem::create_hard_link(log, dir.path() / "old.dat");
  // The hard link made above keeps the old file reachable after the rename. Both callsigns have
  // four letters, so the records keep their 45 bytes.
  const testing::Finished sed = testing::Run({"sed", "-i", "s/W1AW/K9XX/", log.string()});
  ASSERT_EQ(sed.status, 0) << sed.err;
  ASSERT_TRUE(tm.WaitForText("record.dat was replaced by another program")) << tm.Screen();
  EnterContact(tm, {"k1abc", "fn42", "", "", "14.074", "ft8", "n"});
  ASSERT_TRUE(tm.WaitForText("Saving Data....(RECORD # 4 )")) << tm.Screen();
  ASSERT_TRUE(tm.WaitUntil(MenuShown)) << tm.Screen();
  const std::string now = ReadFileBytes(log);
  ASSERT_EQ(now.size(), 4 * kRecordBytes);
  // Record 3 bears the edited callsign and record 4 the new contact, so the save went to the file
  // now under the log's name. Had it gone to the one opened earlier, old.dat would have grown from
  // 135 to 180 bytes.
  EXPECT_EQ(now.substr(2 * kRecordBytes, 4), "K9XX");
  EXPECT_EQ(now.substr(3 * kRecordBytes, 5), "K1ABC");
  EXPECT_EQ(ReadFileBytes(dir.path() / "old.dat").size(), 3 * kRecordBytes) << "the old file is left alone";
}

}  // namespace
}  // namespace duv::e2e
