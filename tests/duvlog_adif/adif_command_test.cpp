// duvlog-adif as the operator runs it: arguments, exit statuses, messages, the log file and its lock.
#include "duvlog_adif/adif_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

#include "adif/adif_test_kit.h"
#include "logstore/log_append.h"
#include "logstore/log_store.h"
#include "support/earlier_version_locks.h"
#include "support/failure_of.h"
#include "support/fault_files.h"
#include "support/program_outcome.h"

namespace duv {
namespace {

using testing::Fixture;
using testing::ReadFileBytes;
using testing::RecordBytes;
using testing::WriteFileBytes;

using testing::Outcome;

// Runs duvlog-adif's commands inside the test process and checks what an operator would see: the
// exit status, the two output streams and the bytes left in the log. Command passes an argument
// list to RunAdifCommand and catches its output; tests of failing disks hand it a FaultFiles in
// place of the real file calls. A Station supplies a scratch folder with a two-record log, so a
// test can compare the log with kLog afterwards. Time conversions depend on the process's zone, so
// tests that rely on local time set it before running a command.
Outcome Command(std::vector<std::string> args, FileApi& files = PosixFiles()) {
  return testing::RunCaught(
      [&](std::ostream& out, std::ostream& err) { return RunAdifCommand(args, out, err, files); });
}

// `n` contacts a minute apart: enough of them fill several of the import's writes.
std::string ManyContacts(int n) {
  std::string text = "made for a test\n<EOH>\n";
  for (int i = 0; i < n; ++i) {
    // One contact a minute, 1440 to a day and 28 days to a month, so every date exists in February
    // too. Contact 59999 has minute 959 (15:59), day 1 + 41 % 28 = 14 and month 1 + 59999 / 40320
    // = 2: 14 February. The month stays within 12 for n up to 483840.
    const int minute = i % (24 * 60), day = 1 + i / (24 * 60) % 28, month = 1 + i / (24 * 60 * 28);
    char record[96];
    // The tag lengths are fixed, so i % 10000 must hold the call at six characters. Calls
    // therefore repeat, but never at the same time: DL0000 stands at 00:00 on 1 January and again,
    // as contact 10000, at 22:40 on 7 January.
    std::snprintf(record, sizeof record, "<CALL:6>DL%04d<QSO_DATE:8>2023%02d%02d<TIME_ON:4>%02d%02d<EOR>\n",
                  i % 10000, month, day, minute / 60, minute % 60);
    text += record;
  }
  return text;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Dates are month-day-year, so the first contact is 5 March 1994. Many expected counts below start
// from these two records, and the byte comparisons assume that both are whole.
const std::string kLog = RecordBytes("W1AW", "FN31", "03-05-1994", "23:30:07", "14.070", "CW", "Y") +
                         RecordBytes("K2XYZ", "FN20", "12-31-1999", "22:00:00", "7.074", "FT4", "N");

// The default member initialisers run before the constructor's body, so the path is ready when the
// log is written. Two Stations in one test have separate folders and logs.
struct Station {
  Station() { WriteFileBytes(log, kLog); }
  testing::TempDir dir;
  // Built from dir, so it must stay declared after it.
  std::string log = (dir / "record.dat").string();
  std::string Path(const char* name) const { return (dir / name).string(); }
};

TEST(AdifCommand, HelpVersionAndWrongArguments) {
  const Outcome help = Command({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(Has(help.out, "duvlog-adif export [--log FILE] [--zone local|utc] [-o OUT.adi]")) << help.out;
  EXPECT_TRUE(Has(help.out, "duvlog-adif import FILE.adi")) << help.out;
  // It fits an 80-column terminal, with the cursor's column to spare.
  std::istringstream lines(help.out);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
  // Help asked for after a command is still answered: import does not complain of its missing
  // file.
  EXPECT_EQ(Command({"import", "--help"}).status, 0);
  const Outcome version = Command({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("duvlog-adif ") + DUVLOG_VERSION + "\n");

  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // All of these are refused on the arguments alone: the messages speak of options and never of a
  // file that could not be read, though the test creates no a.adi or r.adi. An option with nothing
  // after it and one with an empty value get the same answer, and the message repeats the spelling
  // that was typed, -o or --output.
  const Case cases[] = {
      {{}, "a command is needed: export, import, confirm or listen"},
      {{"upload"}, "unknown command 'upload': export, import, confirm or listen"},
      {{"export", "--zone", "gmt"}, "--zone takes local or utc, not 'gmt'"},
      {{"export", "--zone"}, "--zone takes local or utc"},
      {{"export", "--log"}, "--log needs a file name"},
      {{"export", "--log="}, "--log needs a file name"},
      {{"export", "--output="}, "--output needs a file name"},
      {{"export", "--zone="}, "--zone takes local or utc"},
      {{"export", "-o"}, "-o needs a file name"},
      {{"export", "--dry-run"}, "'--dry-run' is not an option of export"},
      {{"import"}, "import needs the .adi file to read"},
      {{"import", "a.adi", "b.adi"}, "'b.adi' is not an option of import"},
      {{"import", "a.adi", "--dry-run=yes"}, "--dry-run takes no value"},
      {{"import", "a.adi", "-o", "x"}, "'-o' is not an option of import"},
      {{"confirm"}, "confirm needs the .adi file to read"},
      {{"confirm", "r.adi", "--unmatched"}, "--unmatched needs a file name"},
      {{"confirm", "r.adi", "--keep-duplicates"}, "'--keep-duplicates' is not an option of confirm"},
      {{"import", "a.adi", "--unmatched", "u.adi"}, "'--unmatched' is not an option of import"},
      {{"import", "a.adi", "--unconfirmed"}, "'--unconfirmed' is not an option of import"},
      {{"export", "--unconfirmed", "--since", "2023-02-30"},
       "--since takes a date YYYY-MM-DD, not '2023-02-30'"},
      {{"export", "--unconfirmed", "--since", "2023-1-5"}, "--since takes a date YYYY-MM-DD, not '2023-1-5'"},
      {{"export", "--unconfirmed", "--since"}, "--since takes a date YYYY-MM-DD"},
      {{"export", "--since", "2023-01-05"}, "--since goes with --unconfirmed"},
      {{"listen", "a.adi"}, "'a.adi' is not an option of listen"},
      {{"listen", "--udp"}, "--udp needs HOST:PORT"},
      {{"listen", "--interface", "lo"}, "--interface names where a --multicast group is joined"},
      {{"listen", "--dry-run"}, "'--dry-run' is not an option of listen"},
      {{"import", "a.adi", "--udp", ":2237"}, "'--udp' is not an option of import"},
  };
  for (const Case& c : cases) {
    const Outcome run = Command(c.args);
    EXPECT_EQ(run.status, 1) << c.message;
    // Compared whole, so a second complaint or a missing hint fails the test. Standard output has
    // to stay empty, as an export's output may be redirected to a file.
    EXPECT_EQ(run.err, std::string("duvlog-adif: ") + c.message + "\nTry 'duvlog-adif --help'.\n");
    EXPECT_EQ(run.out, "");
  }
}

TEST(AdifCommand, ExportWritesTheLogToStandardOutputOrAFile) {
  testing::ZoneForTest zone(testing::kNewYork);
  Station st;
  // No --zone is given, so the log's times are read as New York local time. 23:30:07 on 5 March
  // 1994 is five hours behind UTC and is written as 04:30:07 on 6 March.
  const Outcome run = Command({"export", "--log", st.log});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Has(run.out, "<PROGRAMID:6>duvlog\n"));
  // The tag's length is worked out from the version, so the check holds when a release has a
  // longer number.
  EXPECT_TRUE(Has(run.out, std::string("<PROGRAMVERSION:") +
                               std::to_string(std::string(DUVLOG_VERSION).size()) + ">" + DUVLOG_VERSION +
                               "\n"));
  EXPECT_TRUE(Has(run.out, "<CALL:4>W1AW <GRIDSQUARE:4>FN31 <QSO_DATE:8>19940306 <TIME_ON:6>043007 "))
      << run.out;
  // The count goes to the error stream because standard output carries the ADIF text itself.
  EXPECT_EQ(run.err, "duvlog-adif: exported 2 contacts\n");

  // The same contact read as UTC keeps its date and time, 23:30:07 on 5 March. This run also
  // covers the --name=value spelling of the options.
  const Outcome to_file = Command({"export", "--log=" + st.log, "--zone=utc", "-o", st.Path("out.adi")});
  EXPECT_EQ(to_file.status, 0) << to_file.err;
  EXPECT_EQ(to_file.out, "");
  EXPECT_TRUE(Has(ReadFileBytes(st.Path("out.adi")), "<QSO_DATE:8>19940305 <TIME_ON:6>233007 "));
  EXPECT_EQ(ReadFileBytes(st.log), kLog);
}

TEST(AdifCommand, ExportUnconfirmedWritesTheContactsStillWaitingForAConfirmation) {
  Station st;
  // The seven marks divide the log: Y, l and E count as confirmed, while N, V and an empty mark
  // are still waiting. That leaves K2XYZ, DL1ABC, G4ABC and F5ABC.
  WriteFileBytes(st.log, kLog +  // W1AW by card, K2XYZ N: not confirmed
                             RecordBytes("DL1ABC", "JO62", "01-01-2023", "23:59:00", "14.074", "FT8", "") +
                             RecordBytes("JA1XYZ", "PM95", "01-02-2023", "00:10:00", "14.074", "FT8", "l") +
                             RecordBytes("VK2ABC", "QF56", "01-02-2023", "00:20:00", "14.074", "FT8", "E") +
                             RecordBytes("G4ABC", "IO91", "01-02-2023", "00:30:00", "14.074", "FT8", "V") +
                             RecordBytes("F5ABC", "JN18", "", "", "14.074", "FT8", ""));
  // Lists the calls in file order, each followed by a space, which is why the expected strings end
  // in one. Find's result is used unchecked, so every exported record must have a CALL.
  auto calls = [](const std::string& adi) {
    std::string text;
    for (const AdiRecord& record : ParseAdi(adi).records) text += record.Find("CALL")->value + " ";
    return text;
  };
  struct Case {
    std::vector<std::string> more;
    const char* calls;
    const char* count;
    int status = 0;
  };
  // The date given to --since is itself included, and it may be typed without dashes, though the
  // message shows it with them. A contact without a date cannot meet it: F5ABC drops out of the
  // last two cases, and with it the reason for a status other than 0.
  const Case cases[] = {
      {{},
       "K2XYZ DL1ABC G4ABC F5ABC ",
       "exported 4 contacts waiting for a confirmation (of 7 in the log)",
       exit_status::kDoneInPart},  // F5ABC's empty date and time left out
      {{"--since", "2023-01-02"},
       "G4ABC ",
       "exported 1 contact waiting for a confirmation from 2023-01-02 on"},
      {{"--since=20230101"},
       "DL1ABC G4ABC ",
       "exported 2 contacts waiting for a confirmation from 2023-01-01 on"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"export", "--log", st.log, "--zone", "utc", "--unconfirmed"};
    args.insert(args.end(), c.more.begin(), c.more.end());
    const Outcome run = Command(args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(calls(run.out), c.calls);
    EXPECT_TRUE(Has(run.err, c.count)) << run.err;
  }
  // In New York the contact at 23:59 on 1 January was on 2 January in UTC.
  testing::ZoneForTest zone(testing::kNewYork);
  // --since is compared with the UTC date, not the one in the log. DL1ABC's 23:59 becomes 04:59 on
  // 2 January and now qualifies, while G4ABC's 00:30 becomes 05:30 on the same day and stays in.
  const Outcome local = Command({"export", "--log", st.log, "--unconfirmed", "--since", "2023-01-02"});
  EXPECT_EQ(calls(local.out), "DL1ABC G4ABC ");
}

TEST(AdifCommand, ExportCountsTheRepeatedHoursContactsWrittenAtTheEarlierReading) {
  testing::ZoneForTest zone(testing::kNewYork);
  Station st;
  // Alone in the log, 01:30 on the night the clocks go back is both 05:30 and 06:30 UTC.
  WriteFileBytes(st.log, RecordBytes("S59BL", "JN76", "11-05-2023", "01:30:00", "14.070", "PSK3", ""));
  const Outcome run = Command({"export", "--log", st.log});
  // Choosing a reading for an ambiguous hour is reported but costs nothing in the status, since no
  // field was lost.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Has(run.out, "<QSO_DATE:8>20231105 <TIME_ON:6>053000 ")) << run.out;
  EXPECT_EQ(run.err,
            "duvlog-adif: 1 contact in the hour the clocks went back could be at either reading and was "
            "written at the earlier; a log kept in UTC (zone = utc) has no such hour\n"
            "duvlog-adif: exported 1 contact\n");
}

TEST(AdifCommand, ExportNamesWhatItLeftOutAndEndsWithStatusTwo) {
  Station st;
  // Record 3 has two values ADIF cannot take, a three-character grid and an unknown mode. The four
  // bytes after it are too few for a record, so they are reported separately and not counted among
  // the 3 contacts.
  WriteFileBytes(st.log, kLog + RecordBytes("N0CALL", "FN3", "03-05-1994", "12:00:00", "14.070", "XYZ", "N") +
                             "W1AW");  // and a piece of a record
  const Outcome run = Command({"export", "--log", st.log, "--zone", "utc"});
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(Has(run.err, "  record 3, GRIDSQUARE: \"FN3\" is not a grid locator\n")) << run.err;
  EXPECT_TRUE(Has(run.err, "  record 3, MODE: \"XYZ\" is not an ADIF mode or submode\n")) << run.err;
  EXPECT_TRUE(Has(run.err, "the last 4 bytes of " + st.log + " are less than a whole record")) << run.err;
  EXPECT_TRUE(Has(run.err, "exported 3 contacts, 2 fields left out\n")) << run.err;
  // The gaps matter here: QSO_DATE straight after CALL shows that the grid was dropped, and
  // QSL_RCVD straight after BAND that the mode was. The rest of the contact is still exported. The
  // country fields come from the installed country file.
  EXPECT_TRUE(Has(run.out,
                  "<CALL:6>N0CALL <QSO_DATE:8>19940305 <TIME_ON:6>120000 <FREQ:6>14.070 <BAND:3>20m "
                  "<QSL_RCVD:1>N <APP_DUVLOG_MARK:1>N <DXCC:3>291 <COUNTRY:24>United States of America "
                  "<CQZ:1>4 <ITUZ:1>7 <CONT:2>NA <EOR>"))
      << run.out;
}

TEST(AdifCommand, ExportWithoutTheCountryFileLeavesTheCountryFieldsOutAndSaysSo) {
  Station st;
  const testing::TempDir empty;
  // Filled in by hand and passed to ExportCommand directly, so that the country file is looked for
  // in an empty folder instead of where the package installs it.
  CommandLine command;
  command.what = CommandLine::What::Export;
  command.log = st.log;
  command.zone = Zone::Utc;
  command.country_folders = {std::nullopt, empty.path()};
  std::ostringstream out, err;
  EXPECT_EQ(ExportCommand(command, 0, out, err), exit_status::kDoneInPart);
  EXPECT_TRUE(Has(err.str(), "duvlog-adif: cannot read the country file " + (empty / "cty.dat").string() +
                                 ": No such file or directory"))
      << err.str();
  EXPECT_TRUE(Has(err.str(), "DXCC, COUNTRY, CQZ, ITUZ and CONT were left out of every record\n"))
      << err.str();
  // The record ends right after the mark, where the country fields would otherwise follow.
  EXPECT_TRUE(Has(out.str(), "<MODE:2>CW <QSL_RCVD:1>Y <APP_DUVLOG_MARK:1>Y <EOR>")) << out.str();
  EXPECT_FALSE(Has(out.str(), "<DXCC:")) << out.str();
}

TEST(AdifCommand, ExportNamesAGridCutToItsSquareAndStillEndsWithStatusZero) {
  Station st;
  // The two bad grids are treated differently. Five characters still contain a whole square, so
  // jo62q is written as JO62 and counted as cut; FN3 is too short for a square and is left out.
  WriteFileBytes(st.log, kLog +
                             RecordBytes("DL1ABC", "jo62q", "01-02-2023", "09:30:00", "14.074", "FT4", "Y") +
                             RecordBytes("N0CALL", "FN3", "03-05-1994", "12:00:00", "14.070", "CW", "N"));
  const Outcome run = Command({"export", "--log", st.log, "--zone", "utc"});
  EXPECT_TRUE(Has(run.out, "<CALL:6>DL1ABC <GRIDSQUARE:4>JO62 ")) << run.out;
  EXPECT_TRUE(Has(run.err,
                  "duvlog-adif: written shorter than the log holds them:\n"
                  "  record 3, GRIDSQUARE: \"jo62q\" is a six-character locator the log cut to five; "
                  "written as its square JO62\n"))
      << run.err;
  EXPECT_TRUE(Has(run.err, "exported 4 contacts, 1 field left out, 1 field cut\n")) << run.err;
  EXPECT_EQ(run.status, 2);  // for the grid left out, not the one cut

  // The same cut without the FN3 record, to show that a cut alone leaves the status at 0.
  // WriteFileBytes replaces the log, hence 3 contacts and not 5.
  WriteFileBytes(st.log,
                 kLog + RecordBytes("DL1ABC", "JO62Q", "01-02-2023", "09:30:00", "14.074", "FT4", "Y"));
  const Outcome cut_only = Command({"export", "--log", st.log, "--zone", "utc"});
  EXPECT_EQ(cut_only.status, 0) << cut_only.err;
  EXPECT_TRUE(Has(cut_only.err, "exported 3 contacts, 1 field cut\n")) << cut_only.err;
}

TEST(AdifCommand, ExportReadsALogTheLogbookHoldsAndNeverCreatesOne) {
  Station st;
  LogStore logbook;
  logbook.OpenLog(st.log);  // holds the lock, as the running logbook does
  const Outcome run = Command({"export", "--log", st.log});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Has(run.out, "<CALL:5>K2XYZ "));
  logbook.CloseLog();

  // The log is opened for reading only, so a mistyped name gives an error and not a new, empty
  // log.
  const Outcome missing = Command({"export", "--log", st.Path("none.dat")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err,
            "duvlog-adif: cannot read the log " + st.Path("none.dat") + ": No such file or directory\n");
  EXPECT_FALSE(std::filesystem::exists(st.Path("none.dat")));
  // The extra ./ makes the two paths differ as text while they name one file, so comparing the
  // strings would not be enough to protect the log. The message repeats the path as it was typed.
  const Outcome over_the_log = Command({"export", "--log", st.log, "-o", st.Path("./record.dat")});
  EXPECT_EQ(over_the_log.status, 1);
  EXPECT_EQ(over_the_log.err,
            "duvlog-adif: " + st.Path("./record.dat") + " is the log itself; the export was not written\n");
  EXPECT_EQ(ReadFileBytes(st.log), kLog);
  const Outcome unwritable = Command({"export", "--log", st.log, "-o", st.Path("no/such/dir.adi")});
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_TRUE(Has(unwritable.err, "could not be written to " + st.Path("no/such/dir.adi"))) << unwritable.err;
}

TEST(AdifCommand, ImportAppendsEachContactAndCountsWhatHadNoPlace) {
  testing::ZoneForTest zone("UTC0");
  Station st;
  const std::string adi = Fixture("import_header_lower_case_crlf.adi");
  WriteFileBytes(st.Path("in.adi"), adi);
  const Outcome run = Command({"import", st.Path("in.adi"), "--log", st.log, "--zone", "utc"});
  // Values that were dropped or cut are listed in the report but do not change the status of an
  // import, unlike fields left out of an export.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(Has(run.out, "Added 3 contacts; the log now holds 5 records.\n")) << run.out;
  EXPECT_TRUE(Has(run.out, "Values the log has no place for (not kept):\n")) << run.out;
  EXPECT_TRUE(Has(run.out, "  RST_SENT                  2\n")) << run.out;
  EXPECT_TRUE(Has(run.out, "Values cut to fit the log's fields:\n  GRIDSQUARE                1\n"))
      << run.out;
  const std::string log = ReadFileBytes(st.log);
  ASSERT_EQ(log.size(), 5 * kRecordSize);
  EXPECT_EQ(log.substr(0, kLog.size()), kLog);
  // Index 2 is the first record after the station's own two. The log's grid field holds five
  // characters, so the locator was cut to JO62Q.
  EXPECT_EQ(log.substr(2 * kRecordSize, kRecordSize),
            RecordBytes("DL1ABC", "JO62Q", "01-02-2023", "09:30:00", "14.074", "FT4", "Y"));

  // Importing the same file again adds nothing. Each contact is matched to the one already in the
  // log: the file's record 3 was appended after two old records and two new ones, so it is log
  // record 5.
  const Outcome again = Command({"import", st.Path("in.adi"), "--log", st.log, "--zone", "utc"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_TRUE(Has(again.out, "Added 0 contacts; the log now holds 5 records.\n")) << again.out;
  EXPECT_TRUE(Has(again.out, "  record 3: F5ABC 01-03-2023 00:00:01, log record 5\n")) << again.out;
  EXPECT_EQ(ReadFileBytes(st.log), log);

  const Outcome kept =
      Command({"import", st.Path("in.adi"), "--log", st.log, "--zone", "utc", "--keep-duplicates"});
  EXPECT_TRUE(Has(kept.out, "Added 3 contacts; the log now holds 8 records.\n")) << kept.out;
  // With --keep-duplicates the same three records are appended once more, byte for byte, which
  // makes 5 + 3 = 8.
  EXPECT_EQ(ReadFileBytes(st.log), log + log.substr(2 * kRecordSize));
}

TEST(AdifCommand, ADryRunWritesNothingAndCreatesNoLog) {
  Station st;
  WriteFileBytes(st.Path("in.adi"), Fixture("import_no_header_one_line.adi"));
  const Outcome run = Command({"import", st.Path("in.adi"), "--log", st.log, "--zone", "utc", "--dry-run"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Has(run.out,
                  "Dry run: 2 contacts would be added; the log would then hold 4 records. "
                  "Nothing was written.\n"))
      << run.out;
  EXPECT_TRUE(Has(run.out, "  record 1: PA/DL1ABC/P kept as PA/DL1ABC\n")) << run.out;
  EXPECT_EQ(ReadFileBytes(st.log), kLog);

  // A log that does not exist counts as empty in the forecast, giving 2 records where the
  // station's own log gave 2 + 2 = 4. The dry run must not create it.
  const Outcome fresh = Command({"import", st.Path("in.adi"), "--log", st.Path("new.dat"), "--dry-run"});
  EXPECT_EQ(fresh.status, 0) << fresh.err;
  EXPECT_TRUE(Has(fresh.out, "the log would then hold 2 records.")) << fresh.out;
  EXPECT_FALSE(std::filesystem::exists(st.Path("new.dat")));
}

TEST(AdifCommand, ImportSaysTheXmlFormIsNotRead) {
  Station st;
  const std::string said =
      "in.adx is in ADIF's XML form (.adx), which is not read; save the contacts as an "
      ".adi file and import that. Nothing was written.\n";
  // Three ways the XML form can begin: a plain declaration, a byte order mark with blank space and
  // capitals before the declaration's end, and a lower-case root element with no declaration at
  // all.
  for (const char* adx : {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ADX><HEADER></HEADER></ADX>\n",
                          "\xEF\xBB\xBF\r\n  <?XML version=\"1.0\"?><ADX/>", "<adx><records/></adx>"}) {
    SCOPED_TRACE(adx);
    WriteFileBytes(st.Path("in.adx"), adx);
    const Outcome run = Command({"import", st.Path("in.adx"), "--log", st.log});
    EXPECT_EQ(run.status, 1);
    // The message starts with the file's path, so joining the folder to the whole sentence gives
    // the expected text; no file of that name is touched.
    EXPECT_EQ(run.err, "duvlog-adif: " + st.Path(said.c_str())) << run.err;
    EXPECT_EQ(ReadFileBytes(st.log), kLog);
  }
  // A header's free text may speak of XML: that is still an .adi file.
  WriteFileBytes(
      st.Path("in.adi"),
      "  xml, but not the XML form\n<EOH>\n<CALL:5>F5ABC<QSO_DATE:8>20230103<TIME_ON:4>1200<EOR>\n");
  const Outcome adi = Command({"import", st.Path("in.adi"), "--log", st.log, "--dry-run"});
  EXPECT_EQ(adi.status, 0) << adi.err;
}

TEST(AdifCommand, AMalformedFileWritesNothingAndSaysWhere) {
  Station st;
  struct Case {
    std::string adi;
    std::string message;
  };
  // The good first record is 8 + 4 + 5 = 17 bytes long, so the second starts at byte 17, counted
  // from 0. That good record must not reach the log either: a file is taken whole or not at all.
  const Case cases[] = {
      {"<CALL:4>W1AW<EOR><CALL:40>K2XYZ<EOR>",
       "in.adi: record 2 at byte 17: the length of CALL (40) runs past the end of the file\n"},
      {"<CALL:4>W1AW<EOR><CALL 5>K2XYZ<EOR>", "in.adi: record 2 at byte 17: a bad tag: \"<CALL \"\n"},
      {"<CALL:4>W1AW<EOR><NAME:3>Bob<EOR>", "in.adi: record 2 at byte 17: the record has no CALL\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.adi);
    WriteFileBytes(st.Path("in.adi"), c.adi);
    const Outcome run = Command({"import", st.Path("in.adi"), "--log", st.log, "--zone", "utc"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Has(run.err, c.message)) << run.err;
    EXPECT_TRUE(Has(run.err, "duvlog-adif: nothing was written to " + st.log + "\n")) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadFileBytes(st.log), kLog);
  }
  // in.adi still holds the last case of the loop, the record without a CALL.
  const Outcome fresh = Command({"import", st.Path("in.adi"), "--log", st.Path("new.dat"), "--zone", "utc"});
  EXPECT_EQ(fresh.status, 1);
  EXPECT_FALSE(std::filesystem::exists(st.Path("new.dat"))) << "a refused file creates no log";
  // Nothing to import is not an error: an empty file, a bare header and text with no tags all end
  // with status 0. No log is created for them.
  for (const char* empty :
       {"", "an export of an empty log\n<ADIF_VER:5>3.1.7\n<EOH>\n", "name,call\nBob,W1AW\n"}) {
    WriteFileBytes(st.Path("in.adi"), empty);
    const Outcome nothing = Command({"import", st.Path("in.adi"), "--log", st.Path("new.dat")});
    EXPECT_EQ(nothing.status, 0) << nothing.err;
    EXPECT_EQ(nothing.out, st.Path("in.adi") + " holds no contacts; the log is unchanged.\n");
    EXPECT_FALSE(std::filesystem::exists(st.Path("new.dat")));
  }
  const Outcome unreadable = Command({"import", st.Path("none.adi"), "--log", st.log});
  EXPECT_EQ(unreadable.status, 1);
  EXPECT_EQ(unreadable.err,
            "duvlog-adif: cannot read " + st.Path("none.adi") + ": No such file or directory\n");
}

TEST(AdifCommand, AnImportSharesTheLogWithARunningLogbookAndIsKeptOutByAnEarlierOne) {
  Station st;
  WriteFileBytes(st.Path("in.adi"), Fixture("import_no_header_one_line.adi"));
  {
    // The hold lasts until the end of this block. It has to be released before the LogStore below
    // opens the same log, because an earlier version's hold keeps the current logbook out as well.
    testing::EarlierVersionHold earlier(st.log, testing::EarlierVersionHold::As::kLogbook);
    ASSERT_TRUE(earlier.held());
    const Outcome run = Command({"import", st.Path("in.adi"), "--log", st.log, "--zone", "utc"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "duvlog-adif: " + st.log +
                  " is in use by a logbook of an earlier version, which keeps the log to itself; leave "
                  "that logbook first. Nothing was written.\n");
    EXPECT_EQ(ReadFileBytes(st.log), kLog);
  }
  LogStore logbook;
  logbook.OpenLog(st.log);
  const Outcome run = Command({"import", st.Path("in.adi"), "--log", st.log, "--zone", "utc"});
  EXPECT_EQ(run.status, 0) << run.err;
  // Follow is how the open logbook notices records that another process appended; the count is
  // checked after it.
  EXPECT_EQ(logbook.Follow(), LogStore::Change::kGrown);
  const auto now = static_cast<long long>(ReadFileBytes(st.log).size() / kRecordSize);
  EXPECT_GT(now, static_cast<long long>(kLog.size() / kRecordSize));
  EXPECT_EQ(logbook.RecordCount(), now) << "the running logbook counts the imported contacts";
}

// An import too large to hold in memory, planned while a logbook saved three contacts, two of them
// the file's first and last: under the lock it passes over those two, wherever it keeps them, and
// writes the rest in the file's order after the logbook's.
TEST(AdifCommand, ALargeImportPassesOverWhatALogbookSavedWhileTheFileWasRead) {
  constexpr int kContacts = 60000;  // more than two blocks wait beside the log, the rest in memory
  const std::string adi = ManyContacts(kContacts);
  // An undisturbed import of the same file supplies the expected bytes, so the test needs no copy
  // of the rules that turn a contact into a record.
  Station alone;
  WriteFileBytes(alone.Path("in.adi"), adi);
  ASSERT_EQ(Command({"import", alone.Path("in.adi"), "--log", alone.log, "--zone", "utc"}).status, 0);
  const std::string imported = ReadFileBytes(alone.log).substr(kLog.size());
  ASSERT_EQ(imported.size(), kContacts * kRecordSize);
  const std::string first = imported.substr(0, kRecordSize),
                    last = imported.substr(imported.size() - kRecordSize);

  Station st;
  WriteFileBytes(st.Path("in.adi"), adi);
  // A contact the file does not contain. It is saved between the two duplicates and must stay
  // where the logbook put it.
  const std::string other = RecordBytes("W1AW", "", "01-01-2023", "00:00:00");
  LogStore logbook;
  logbook.OpenLog(st.log);
  testing::FaultFiles files;
  bool saved = false;
  // The import's first read of the log's records comes after it counted them.
  files.during = [&](testing::FaultFiles::Call call) {
    // The exchange sets the flag at the first kReadAt, so later reads return here and the three
    // contacts are saved once.
    if (call != testing::FaultFiles::Call::kReadAt || std::exchange(saved, true)) return;
    for (const std::string& contact : {first, other, last}) {
      logbook.SetCurrentRecord(testing::AsRecord(contact));
      ASSERT_GT(logbook.AppendContact(), 0);
    }
  };
  const Outcome run = Command({"import", st.Path("in.adi"), "--log", st.log, "--zone", "utc"}, files);
  // An ASSERT inside the hook leaves only the hook, so this checks that it ran at all; without it
  // a run with no interference could not be told apart.
  ASSERT_TRUE(saved);
  EXPECT_EQ(run.status, 0) << run.err;
  // Two of the 60000 are already there, leaving 59998; the log then holds 2 + 3 + 59998 = 60003.
  EXPECT_TRUE(Has(run.out, "Added 59998 contacts; the log now holds 60003 records.\n")) << run.out;
  // Compared as a truth value, so a mismatch prints the log's size and not megabytes of records.
  // The middle part is the imported run without its first and last record.
  EXPECT_TRUE(ReadFileBytes(st.log) ==
              kLog + first + other + last + imported.substr(kRecordSize, imported.size() - 2 * kRecordSize))
      << "the log holds " << ReadFileBytes(st.log).size() << " bytes";
}

TEST(AdifCommand, AFailureAtAnyStepOfTheWritingLeavesTheLogAsItWas) {
  using testing::FaultFiles;
  struct Case {
    const char* what;
    std::vector<FaultFiles::Fault> faults;
    std::string message;  // empty: the import succeeds
  };
  // The failures strike the first write, a later one and the closing sync, so the log has to be
  // cut back both with and without imported records already in it. Partial writes are no failure:
  // the import must carry on until everything is written.
  const Case cases[] = {
      {"the first write finds the disk full",
       {{FaultFiles::Call::kWriteAt, ENOSPC}},
       "No space left on device; nothing was added, the log is as it was before the import.\n"},
      {"a later write fails",
       {{.call = FaultFiles::Call::kWriteAt, .error = EIO, .skip = 1}},
       "Input/output error; nothing was added, the log is as it was before the import.\n"},
      {"the sync that ends the import fails",
       {{.call = FaultFiles::Call::kSync, .error = EIO, .times = 1}},
       "Input/output error; nothing was added, the log is as it was before the import.\n"},
      {"every write moves only part of what it is given",
       {{.call = FaultFiles::Call::kWriteAt, .transfer = 40000}},
       ""},
  };
  const std::string adi = ManyContacts(60000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Station st;
    WriteFileBytes(st.Path("in.adi"), adi);
    FaultFiles files;
    for (const FaultFiles::Fault& fault : c.faults) files.Inject(fault);
    const Outcome run = Command({"import", st.Path("in.adi"), "--log", st.log, "--zone", "utc"}, files);
    // Checked before the outcomes part, so a failed import has to close its files just as a
    // successful one does.
    EXPECT_EQ(files.open_files, 0);
    if (c.message.empty()) {
      EXPECT_EQ(run.status, 0) << run.err;
      // If the import fitted into one write, the fault set to skip one would never strike and its
      // case would test nothing.
      EXPECT_GE(files.CallsOf("WriteAt").size(), 2u) << "the import is meant to take several writes";
      EXPECT_EQ(ReadFileBytes(st.log).size(), kLog.size() + 60000 * kRecordSize);
      EXPECT_EQ(ReadFileBytes(st.log).substr(kLog.size(), kRecordSize),
                RecordBytes("DL0000", "", "01-01-2023", "00:00:00"));
      continue;
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "duvlog-adif: " + st.log + ": " + c.message);
    EXPECT_EQ(run.out, "");
    const std::string log = ReadFileBytes(st.log);
    EXPECT_TRUE(log == kLog) << "the log holds " << log.size() << " bytes";
  }

  // When even the cutting back fails, the report says what the log may now hold.
  Station st;
  WriteFileBytes(st.Path("in.adi"), adi);
  FaultFiles files;
  // The second write fails after the first has gone through, so there is something to cut back,
  // and then the truncation fails too. The report must give both errors: the full disk as the
  // cause, the input/output error as the reason the log could not be restored.
  files.Inject({.call = FaultFiles::Call::kWriteAt, .error = ENOSPC, .skip = 1});
  files.Inject({.call = FaultFiles::Call::kTruncate, .error = EIO});
  const Outcome run = Command({"import", st.Path("in.adi"), "--log", st.log, "--zone", "utc"}, files);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "duvlog-adif: " + st.log +
                ": No space left on device, and the log could not be cut back to its 2 records (Input/output "
                "error): up to 46602 contacts of this import may be at its end\n");
}

TEST(AdifCommand, AFileThatCannotBeTakenCreatesNoLogWhereverTheProblemStands) {
  Station st;
  // The problem after the first write: what was written is taken back, the new log removed.
  WriteFileBytes(st.Path("in.adi"), ManyContacts(30000) + "<CALL:4>W1AW<FREQ:3>abc<EOR>");
  const Outcome run = Command({"import", st.Path("in.adi"), "--log", st.Path("new.dat"), "--zone", "utc"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(Has(run.err, "record 30001 at byte ")) << run.err;
  EXPECT_FALSE(std::filesystem::exists(st.Path("new.dat")));
  // The same file against a log that already exists: here the log is cut back to its old length,
  // not removed.
  const Outcome into_log = Command({"import", st.Path("in.adi"), "--log", st.log, "--zone", "utc"});
  EXPECT_EQ(into_log.status, 1);
  EXPECT_EQ(ReadFileBytes(st.log), kLog);
}

TEST(AdifCommand, AThousandBadRecordsGiveTwentyLinesAndACount) {
  Station st;
  std::string adi;
  for (int i = 0; i < 1000; ++i) adi += "<EOR>\n";
  WriteFileBytes(st.Path("in.adi"), adi + "<CALL:99>W1AW<EOR>");
  const Outcome run = Command({"import", st.Path("in.adi"), "--log", st.log});
  EXPECT_EQ(run.status, 1);
  const std::string in = "duvlog-adif: " + st.Path("in.adi") + ": ";
  std::string expected;
  // Each bad record is "<EOR>" and a newline, 6 bytes, so record 20 is reported at byte 19 * 6 =
  // 114. The remaining 1000 - 20 = 980 are only counted.
  for (int i = 1; i <= 20; ++i)
    expected += in + "record " + std::to_string(i) + " at byte " + std::to_string((i - 1) * 6) +
                ": the record has no CALL\n";
  expected += in + "and 980 more records that cannot be taken\n";
  // The length that runs past the end is reported on its own line, after the count and in spite of
  // the limit of twenty. It starts after 1000 * 6 = 6000 bytes.
  expected += in + "record 1001 at byte 6000: the length of CALL (99) runs past the end of the file\n";
  expected += "duvlog-adif: nothing was written to " + st.log + "\n";
  EXPECT_EQ(run.err, expected);
}

TEST(AdifCommand, OnlyARegularFileIsRead) {
  Station st;
  // Opening a pipe for reading normally waits for a writer, and none ever comes here, so an import
  // that did not check the kind of file first would hang the test. /dev/zero would never reach an
  // end.
  ASSERT_EQ(::mkfifo(st.Path("pipe").c_str(), 0600), 0);
  std::filesystem::create_directory(st.Path("folder"));
  const std::pair<std::string, std::string> cases[] = {
      {"/dev/zero", "a character device"}, {st.Path("pipe"), "a pipe"}, {st.Path("folder"), "a folder"}};
  for (const auto& [path, kind] : cases) {
    const Outcome run = Command({"import", path, "--log", st.log});  // a pipe with no writer must not wait
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "duvlog-adif: " + path + " is not a regular file (" + kind + "); nothing was read\n");
  }
  EXPECT_EQ(ReadFileBytes(st.log), kLog);
}

TEST(AdifCommand, AnImportIsToldAnImportOfTheEarlierVersionHoldsTheLog) {
  Station st;
  WriteFileBytes(st.Path("in.adi"), Fixture("import_no_header_one_line.adi"));
  {
    // Held as an import this time, which must be told apart from a logbook's hold: the advice is
    // to wait and try again, not to leave the logbook.
    testing::EarlierVersionHold earlier(st.log, testing::EarlierVersionHold::As::kImport);
    ASSERT_TRUE(earlier.held());
    const Outcome run = Command({"import", st.Path("in.adi"), "--log", st.log, "--zone", "utc"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "duvlog-adif: an import of an earlier version is adding contacts to " + st.log +
                           "; try again when it has ended. Nothing was written.\n");
    // The logbook, meanwhile, is kept out and told who holds the log.
    LogStore logbook;
    EXPECT_EQ(testing::FailureOf([&] { logbook.OpenLog(st.log); }), Failure::LogInUseByEarlierImport);
  }
  // The hold ended with the block, so the very same command now succeeds.
  EXPECT_EQ(Command({"import", st.Path("in.adi"), "--log", st.log, "--zone", "utc"}).status, 0);
}

TEST(AdifCommand, AnExportedLogImportedIntoAnEmptyOneIsTheSameLog) {
  testing::ZoneForTest zone(testing::kTokyo);
  Station st;
  // Neither command names a zone, so both use Tokyo time: 23:30:07 is exported as 14:30:07 UTC and
  // has to come back as 23:30:07.
  ASSERT_EQ(Command({"export", "--log", st.log, "-o", st.Path("log.adi")}).status, 0);
  const Outcome run = Command({"import", st.Path("log.adi"), "--log", st.Path("copy.dat")});
  EXPECT_EQ(run.status, 0) << run.err;
  // Compared whole, so the import may not list any field the export wrote as having no place in
  // the log.
  EXPECT_EQ(run.out, "Added 2 contacts; the log now holds 2 records.\n");
  EXPECT_EQ(ReadFileBytes(st.Path("copy.dat")), kLog);
}

}  // namespace
}  // namespace duv
