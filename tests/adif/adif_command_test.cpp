// duvlog-adif as the operator runs it: arguments, exit statuses, messages, the log file and its lock.
#include "adif/adif_command.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "adif_test_kit.h"
#include "logstore/log_store.h"

namespace duv {
namespace {

using testing::Fixture;
using testing::ReadFileBytes;
using testing::RecordBytes;
using testing::WriteFileBytes;

// What one run leaves behind. Across these tests status 0 means the command did its work, 1 that
// it refused or failed, and 2 that an export was written with something left out.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Runs the command inside the test process with string streams for its two outputs, so a TZ set by
// ZoneForTest applies to it. The arguments start after the program name.
Outcome Command(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int status = RunAdifCommand(args, out, err);
  return {status, out.str(), err.str()};
}

// For output whose other lines a test does not fix; where the whole text is known the tests
// compare with EXPECT_EQ instead.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Two whole records, so the first contact an import appends starts at byte 2 * kRecordSize and
// becomes log record 3.
const std::string kLog = RecordBytes("W1AW", "FN31", "03-05-1994", "23:30:07", "14.070", "CW", "Y") +
                         RecordBytes("K2XYZ", "FN20", "12-31-1999", "22:00:00", "7.074", "FT4", "N");

// A directory of its own for each test, holding a log with the two records of kLog.
struct Station {
  Station() { WriteFileBytes(log, kLog); }
  testing::TempDir dir;
  // Must stay declared after dir: members are initialized in that order, and this one is built
  // from dir. Both are ready when the constructor body writes the file.
  std::string log = (dir / "record.dat").string();
  // Only builds the name and creates nothing, so a test can ask afterwards whether the command
  // made the file.
  std::string Path(const char* name) const { return (dir / name).string(); }
};

TEST(AdifCommand, HelpVersionAndWrongArguments) {
  const Outcome help = Command({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(Has(help.out, "duvlog-adif export [--log FILE] [--zone local|utc] [-o OUT.adi]")) << help.out;
  EXPECT_TRUE(Has(help.out, "duvlog-adif import FILE.adi")) << help.out;
  // Asking for help wins over the missing file name, which alone would be status 1.
  EXPECT_EQ(Command({"import", "--help"}).status, 0);
  const Outcome version = Command({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("duvlog-adif ") + DUVLOG_VERSION + "\n");

  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // None of these files is made by the test, yet each message is about the arguments: they are
  // checked before a file is opened. An option without its value gets the short message, and a
  // wrong value is quoted.
  const Case cases[] = {
      {{}, "a command is needed: export or import"},
      {{"upload"}, "unknown command 'upload': export or import"},
      {{"export", "--zone", "gmt"}, "--zone takes local or utc, not 'gmt'"},
      {{"export", "--zone"}, "--zone takes local or utc"},
      {{"export", "--log"}, "--log needs a file name"},
      {{"export", "-o"}, "-o needs a file name"},
      {{"export", "--dry-run"}, "'--dry-run' is not an option of export"},
      {{"import"}, "import needs the .adi file to read"},
      {{"import", "a.adi", "b.adi"}, "'b.adi' is not an option of import"},
      {{"import", "a.adi", "--dry-run=yes"}, "--dry-run takes no value"},
      {{"import", "a.adi", "-o", "x"}, "'-o' is not an option of import"},
  };
  for (const Case& c : cases) {
    const Outcome run = Command(c.args);
    EXPECT_EQ(run.status, 1) << c.message;
    // The whole of stderr is compared, so a second message or a missing hint would fail too.
    EXPECT_EQ(run.err, std::string("duvlog-adif: ") + c.message + "\nTry 'duvlog-adif --help'.\n");
    EXPECT_EQ(run.out, "");
  }
}

TEST(AdifCommand, ExportWritesTheLogToStandardOutputOrAFile) {
  testing::ZoneForTest zone(testing::kNewYork);
  Station st;
  // Without --zone the log's times are taken as local. 23:30:07 on 5 March is EST, five hours
  // behind UTC, so it is written as 04:30:07 on 6 March.
  const Outcome run = Command({"export", "--log", st.log});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Has(run.out, "<PROGRAMID:6>duvlog\n"));
  // The length in the tag is counted from the version itself, so this holds when the version grows
  // a digit.
  EXPECT_TRUE(Has(run.out, std::string("<PROGRAMVERSION:") +
                               std::to_string(std::string(DUVLOG_VERSION).size()) + ">" + DUVLOG_VERSION +
                               "\n"));
  EXPECT_TRUE(Has(run.out, "<CALL:4>W1AW <GRIDSQUARE:4>FN31 <QSO_DATE:8>19940306 <TIME_ON:6>043007 "))
      << run.out;
  // The count goes to stderr because stdout carries the ADIF text, which may be piped into a file.
  EXPECT_EQ(run.err, "duvlog-adif: exported 2 contacts\n");

  // Options also take their value after an equals sign. With the log in UTC the date and time are
  // only rewritten in ADIF's form, not shifted.
  const Outcome to_file = Command({"export", "--log=" + st.log, "--zone=utc", "-o", st.Path("out.adi")});
  EXPECT_EQ(to_file.status, 0) << to_file.err;
  EXPECT_EQ(to_file.out, "");
  EXPECT_TRUE(Has(ReadFileBytes(st.Path("out.adi")), "<QSO_DATE:8>19940305 <TIME_ON:6>233007 "));
  EXPECT_EQ(ReadFileBytes(st.log), kLog);
}

TEST(AdifCommand, ExportNamesWhatItLeftOutAndEndsWithStatusTwo) {
  Station st;
  // The third record has a usable call, date, time and frequency but a bad grid and a bad mode.
  // The four bytes after it are too few for a record.
  WriteFileBytes(st.log, kLog + RecordBytes("N0CALL", "FN3", "03-05-1994", "12:00:00", "14.070", "XYZ", "N") +
                             "W1AW");  // and a piece of a record
  const Outcome run = Command({"export", "--log", st.log, "--zone", "utc"});
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(Has(run.err, "  record 3, GRIDSQUARE: \"FN3\" is not a grid locator\n")) << run.err;
  EXPECT_TRUE(Has(run.err, "  record 3, MODE: \"XYZ\" is not an ADIF mode or submode\n")) << run.err;
  EXPECT_TRUE(Has(run.err, "the last 4 bytes of " + st.log + " are less than a whole record")) << run.err;
  // The stray bytes count neither as a contact nor as a field left out; they have only their own
  // message.
  EXPECT_TRUE(Has(run.err, "exported 3 contacts, 2 fields left out\n")) << run.err;
  // The contact is still exported without the two bad fields, and its band follows from the
  // frequency.
  EXPECT_TRUE(Has(run.out,
                  "<CALL:6>N0CALL <QSO_DATE:8>19940305 <TIME_ON:6>120000 <FREQ:6>14.070 <BAND:3>20m "
                  "<QSL_RCVD:1>N <EOR>"))
      << run.out;
}

TEST(AdifCommand, ExportReadsALogTheLogbookHoldsAndNeverCreatesOne) {
  Station st;
  LogStore logbook;
  logbook.OpenLog(st.log);  // holds the lock, as the running logbook does
  const Outcome run = Command({"export", "--log", st.log});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Has(run.out, "<CALL:5>K2XYZ "));
  logbook.CloseLog();

  // A missing log is an error, not an empty export, and the attempt must not leave a new file
  // behind.
  const Outcome missing = Command({"export", "--log", st.Path("none.dat")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err,
            "duvlog-adif: cannot read the log " + st.Path("none.dat") + ": No such file or directory\n");
  EXPECT_FALSE(std::filesystem::exists(st.Path("none.dat")));
  // The extra "./" makes this path differ from the log's as text, so comparing the names alone
  // would not find that both are one file.
  const Outcome over_the_log = Command({"export", "--log", st.log, "-o", st.Path("./record.dat")});
  EXPECT_EQ(over_the_log.status, 1);
  EXPECT_EQ(over_the_log.err,
            "duvlog-adif: " + st.Path("./record.dat") + " is the log itself; the export was not written\n");
  // The refusal has to come before the output is opened, since opening it for writing would have
  // emptied the log.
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
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // Two records were there and three are added, which makes five.
  EXPECT_TRUE(Has(run.out, "Added 3 contacts; the log now holds 5 records.\n")) << run.out;
  EXPECT_TRUE(Has(run.out, "Values the log has no place for (not kept):\n")) << run.out;
  EXPECT_TRUE(Has(run.out, "  RST_SENT                  2\n")) << run.out;
  // Cut values are listed apart from those with no place: part of the grid is kept, as the five
  // characters JO62Q below show.
  EXPECT_TRUE(Has(run.out, "Values cut to fit the log's fields:\n  GRIDSQUARE                1\n"))
      << run.out;
  const std::string log = ReadFileBytes(st.log);
  // Asserted, not just expected, because the substr calls below would throw on a log that is too
  // short.
  ASSERT_EQ(log.size(), 5 * kRecordSize);
  EXPECT_EQ(log.substr(0, kLog.size()), kLog);
  EXPECT_EQ(log.substr(2 * kRecordSize, kRecordSize),
            RecordBytes("DL1ABC", "JO62Q", "01-02-2023", "09:30:00", "14.074", "FT4", "Y"));

  // The same file again adds nothing: its contacts are already in the log. Skipping them is no
  // error, so the status stays 0.
  const Outcome again = Command({"import", st.Path("in.adi"), "--log", st.log, "--zone", "utc"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_TRUE(Has(again.out, "Added 0 contacts; the log now holds 5 records.\n")) << again.out;
  // Both numbers count from 1: the file's third contact matches log record 5, which is the two old
  // records plus three.
  EXPECT_TRUE(Has(again.out, "  record 3: F5ABC 01-03-2023 00:00:01, log record 5\n")) << again.out;
  EXPECT_EQ(ReadFileBytes(st.log), log);

  const Outcome kept =
      Command({"import", st.Path("in.adi"), "--log", st.log, "--zone", "utc", "--keep-duplicates"});
  EXPECT_TRUE(Has(kept.out, "Added 3 contacts; the log now holds 8 records.\n")) << kept.out;
  // The three contacts are appended a second time, byte for byte as the first import wrote them.
  EXPECT_EQ(ReadFileBytes(st.log), log + log.substr(2 * kRecordSize));
}

TEST(AdifCommand, ADryRunWritesNothingAndCreatesNoLog) {
  Station st;
  WriteFileBytes(st.Path("in.adi"), Fixture("import_no_header_one_line.adi"));
  // The counts are worked out as for a real import, 2 + 2 = 4, but the log's bytes must stay as
  // they were.
  const Outcome run = Command({"import", st.Path("in.adi"), "--log", st.log, "--zone", "utc", "--dry-run"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Has(run.out,
                  "Dry run: 2 contacts would be added; the log would then hold 4 records. "
                  "Nothing was written.\n"))
      << run.out;
  EXPECT_TRUE(Has(run.out, "  CALL                      1\n")) << run.out;
  EXPECT_EQ(ReadFileBytes(st.log), kLog);

  // A log that does not exist counts as empty, so the total is 0 + 2, and the dry run must not
  // create it.
  const Outcome fresh = Command({"import", st.Path("in.adi"), "--log", st.Path("new.dat"), "--dry-run"});
  EXPECT_EQ(fresh.status, 0) << fresh.err;
  EXPECT_TRUE(Has(fresh.out, "the log would then hold 2 records.")) << fresh.out;
  EXPECT_FALSE(std::filesystem::exists(st.Path("new.dat")));
}

TEST(AdifCommand, AMalformedFileWritesNothingAndSaysWhere) {
  Station st;
  struct Case {
    std::string adi;
    std::string message;
  };
  // The first record is 8 + 4 + 5 = 17 bytes long, so the second starts at byte 17, counted from
  // 0. As the first one is good, an importer that wrote while it read would already have added it.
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
  // Reads in.adi as the last case left it, with the record that has no CALL.
  const Outcome fresh = Command({"import", st.Path("in.adi"), "--log", st.Path("new.dat"), "--zone", "utc"});
  EXPECT_EQ(fresh.status, 1);
  EXPECT_FALSE(std::filesystem::exists(st.Path("new.dat"))) << "a refused file creates no log";
  // Nothing at all, a header without records, and text without a single tag: each is a file with
  // no contacts, not a malformed one.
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

TEST(AdifCommand, ALogInUseByARunningLogbookIsLeftAlone) {
  Station st;
  WriteFileBytes(st.Path("in.adi"), Fixture("import_no_header_one_line.adi"));
  LogStore logbook;
  logbook.OpenLog(st.log);
  // Unlike export, import has to write, so it gives way to the logbook's lock.
  const Outcome run = Command({"import", st.Path("in.adi"), "--log", st.log, "--zone", "utc"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "duvlog-adif: " + st.log +
                         " is in use by a running logbook; leave the logbook first. Nothing was written.\n");
  EXPECT_EQ(ReadFileBytes(st.log), kLog);
  logbook.CloseLog();
  // The same command succeeds once the lock is gone, so nothing else stood in its way.
  EXPECT_EQ(Command({"import", st.Path("in.adi"), "--log", st.log, "--zone", "utc"}).status, 0);
}

TEST(AdifCommand, AnExportedLogImportedIntoAnEmptyOneIsTheSameLog) {
  testing::ZoneForTest zone(testing::kTokyo);
  Station st;
  // Both directions use the default local zone. In Tokyo 23:30:07 goes out as 14:30:07 UTC and
  // comes back nine hours later, as it was.
  ASSERT_EQ(Command({"export", "--log", st.log, "-o", st.Path("log.adi")}).status, 0);
  const Outcome run = Command({"import", st.Path("log.adi"), "--log", st.Path("copy.dat")});
  EXPECT_EQ(run.status, 0) << run.err;
  // The exact text shows that no value was cut or dropped on the way.
  EXPECT_EQ(run.out, "Added 2 contacts; the log now holds 2 records.\n");
  // The import created copy.dat, and equal bytes mean the same order, fields and padding.
  EXPECT_EQ(ReadFileBytes(st.Path("copy.dat")), kLog);
}

}  // namespace
}  // namespace duv
