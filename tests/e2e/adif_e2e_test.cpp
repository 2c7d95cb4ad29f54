// duvlog-adif beside the real logbook: contacts brought in are found by the logbook's callsign
// search, and a log the logbook holds is left alone by an import but can still be exported.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "logbook_steps.h"
#include "support/earlier_version_locks.h"
#include "support/subprocess.h"
#include "tmux_session.h"

namespace duv::e2e {
namespace {

// What one run of the tool left behind. A status of -1 stands for a run that gave no ordinary exit
// status, so it can't pass for the 0 or 1 the tests compare with.
struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs duvlog-adif with `args` (a shell's words) in `dir`, its output and errors caught.
ToolRun RunAdifTool(const std::filesystem::path& dir, const std::string& args) {
  // The arguments are pasted in unquoted so that the shell splits them into words. With exec the
  // tool takes the shell's place, and the status caught is the tool's own.
  const testing::Finished done = testing::Run({"/bin/sh", "-c", "exec '" DUVLOG_ADIF_BINARY "' " + args},
                                              {.cwd = dir, .limit = std::chrono::seconds(30)});
  ToolRun run;
  // A run past the 30 s limit, or a status of 128 or more, the range shells use for death by a
  // signal, becomes -1.
  run.status = done.status >= 128 || done.timed_out ? -1 : done.status;
  run.out = done.out;
  run.err = done.err;
  return run;
}

const std::string kLog = FixtureRecord("W1AW", "FN31", "CW") + FixtureRecord("K2XYZ", "FN20", "FT8");

// The number in each tag is the length of its value. The first contact is written unlike the log's
// own form: lower-case call, six-character grid, time without seconds, zeros after the frequency,
// and the mode split into MFSK and FT4.
const char* const kOtherLoggersFile =
    "Exported by another logger\r\n<ADIF_VER:5>3.1.4\r\n<EOH>\r\n"
    "<call:6>dl1abc <gridsquare:6>JO62qm <qso_date:8>20230102 <time_on:4>0930 <freq:11>14.07400000 "
    "<mode:4>MFSK <submode:3>FT4 <rst_sent:3>-10 <qsl_rcvd:1>Y <eor>\r\n"
    "<call:5>OK1XY <qso_date:8>20230102 <time_on:6>235959 <freq:5>7.030 <mode:2>CW <EOR>\r\n";

// Both texts must stand on the same screen, so a menu drawn without its count yet is waited out.
bool AtMainMenu(TmuxSession& tm, const std::string& count) {
  return tm.WaitUntil([&](const std::string& screen) {
    return screen.find("CHOOSE YOUR OPTIONS") != std::string::npos &&
           screen.find(count + "  RECORD'S") != std::string::npos;
  });
}

TEST(AdifTool, AnImportedContactIsFoundByItsCallsign) {
  TempDir dir;
  WriteFileBytes(dir.path() / "record.dat", kLog);
  WriteFileBytes(dir.path() / "other.adi", kOtherLoggersFile);
  const ToolRun import = RunAdifTool(dir.path(), "import other.adi --zone utc");
  ASSERT_EQ(import.status, 0) << import.err;
  EXPECT_NE(import.out.find("Added 2 contacts; the log now holds 4 records."), std::string::npos)
      << import.out;

  TmuxSession tm({DUVLOG_BINARY}, dir.path());
  ASSERT_TRUE(AtMainMenu(tm, "4")) << tm.Screen();
  tm.SendKeys("2");
  ASSERT_TRUE(tm.WaitForText("ENTER CALLSIGN TO BE FOUND? ")) << tm.Screen();
  tm.SendKeys("dl1abc");
  tm.SendKey("Enter");
  ASSERT_TRUE(tm.WaitForText("Press any key to continue...")) << tm.Screen();
  // The log began with two records and imports go on its end, so the first contact of the file is
  // record 3.
  EXPECT_EQ(tm.TextAt(9, 26, 4), "\u2554 3 ") << tm.Screen();
  EXPECT_EQ(tm.TextAt(10, 28, 20), "CALLSIGN: DL1ABC    ");
  // The grid field holds five characters, so JO62qm is cut to JO62Q.
  EXPECT_EQ(tm.TextAt(11, 28, 11), "GRID: JO62Q");
  // Stored month first: 20230102 is 2 January.
  EXPECT_EQ(tm.TextAt(12, 28, 16), "DATE: 01-02-2023");
  EXPECT_EQ(tm.TextAt(13, 28, 14), "TIME: 09:30:00");
  EXPECT_EQ(tm.TextAt(14, 28, 18), "FREQUENCY: 14.074 ");
  // The submode is stored in place of MFSK.
  EXPECT_EQ(tm.TextAt(15, 28, 10), "MODE: FT4 ");
  EXPECT_EQ(tm.TextAt(16, 28, 12), "CONFIRMED: Y");
  tm.SendKeys(" ");
  ASSERT_TRUE(tm.WaitForText("Find More (Y/N)?")) << tm.Screen();
  tm.SendKeys("n");
  tm.SendKey("Enter");
  EXPECT_TRUE(AtMainMenu(tm, "4")) << tm.Screen();
}

TEST(AdifTool, ALogHeldByAnEarlierLogbookIsNotImportedIntoButIsExported) {
  TempDir dir;
  WriteFileBytes(dir.path() / "record.dat", kLog);
  WriteFileBytes(dir.path() / "other.adi", kOtherLoggersFile);
  {
    // The hold lasts to the end of this block, so the refused import and the export both meet it
    // and the last import doesn't.
    testing::EarlierVersionHold earlier((dir.path() / "record.dat").string(),
                                        testing::EarlierVersionHold::As::kLogbook);
    ASSERT_TRUE(earlier.held());

    const ToolRun import = RunAdifTool(dir.path(), "import other.adi --zone utc");
    EXPECT_EQ(import.status, 1);
    EXPECT_EQ(import.err,
              "duvlog-adif: record.dat is in use by a logbook of an earlier version, which keeps the log to "
              "itself; leave that logbook first. Nothing was written.\n");
    EXPECT_EQ(ReadFileBytes(dir.path() / "record.dat"), kLog);

    const ToolRun exported = RunAdifTool(dir.path(), "export --zone utc -o upload.adi");
    EXPECT_EQ(exported.status, 0) << exported.err;
    const std::string adi = ReadFileBytes(dir.path() / "upload.adi");
    // A record stores neither band nor country, so the tool works out BAND, DXCC and the fields
    // after it; 14.070 gives 20m. Padding is dropped: FN20 fills four of the grid's five places
    // and is written with length 4.
    EXPECT_NE(
        adi.find("<CALL:5>K2XYZ <GRIDSQUARE:4>FN20 <QSO_DATE:8>19940305 <TIME_ON:6>090507 <FREQ:6>14.070 "
                 "<BAND:3>20m <MODE:3>FT8 <QSL_RCVD:1>Y <APP_DUVLOG_MARK:1>Y <DXCC:3>291 "
                 "<COUNTRY:24>United States of America <CQZ:1>5 <ITUZ:1>8 <CONT:2>NA <EOR>"),
        std::string::npos)
        << adi;
  }
  const ToolRun after = RunAdifTool(dir.path(), "import other.adi --zone utc");
  EXPECT_EQ(after.status, 0) << after.err;
  // Two records from the start and two imported, 4 * 45 = 180 bytes: the refused run added
  // nothing.
  EXPECT_EQ(ReadFileBytes(dir.path() / kLogFile).size(), 4 * kRecordBytes);
}

}  // namespace
}  // namespace duv::e2e
