// duvlog-adif confirm as the operator runs it: the services' files applied to a log, the marks set
// in place and nothing else touched, a second run that changes nothing, and runs cut short.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "adif/adif_test_kit.h"
#include "confirmations/confirmation_file.h"
#include "confirmations/confirmation_fixtures.h"
#include "duvlog_adif/adif_command.h"
#include "logstore/log_store.h"
#include "support/earlier_version_locks.h"
#include "support/fault_files.h"
#include "support/program_outcome.h"

namespace duv {
namespace {

using testing::Adi;
using testing::ReadFileBytes;
using testing::RecordBytes;
using testing::WriteFileBytes;

using testing::Outcome;

// Drives the duvlog-adif command line in-process and compares its exit status, both output streams
// and the bytes left on disk with exact expectations. Most runs go through Command, which captures
// status, out and err. Station supplies a fresh folder holding a three-contact log, and its
// Confirm adds the log path and zone to the arguments. The two interrupted runs call
// RunAdifCommand directly instead, because they must hand it a FaultFiles that fails or signals in
// the middle of writing. Expected logs are built by WithMarks from the starting bytes, so a
// changed byte outside the marks fails the comparison too.
Outcome Command(std::vector<std::string> args) {
  return testing::RunCaught(
      [&](std::ostream& out, std::ostream& err) { return RunAdifCommand(args, out, err); });
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Three contacts, none confirmed; the log in UTC.
const std::string kLog = RecordBytes("W1AW", "FN31", "01-02-2023", "09:30:00", "14.074", "FT8", "") +
                         RecordBytes("K2XYZ", "FN20", "01-02-2023", "10:00:00", "7.030", "CW", "N") +
                         RecordBytes("DL1ABC", "JO62", "01-02-2023", "11:00:00", "3.7", "SSB", "");

// The time equals the log's 09:30:00 to the second. The other two contacts are one and two minutes
// off, so marking them also shows that a small difference in time still matches.
const testing::Qsl kW1aw{"W1AW", "20M", "14.07400", "FT8", "", "20230102", "093000"};
// Logged a minute later by the other station.
const testing::Qsl kK2xyz{"K2XYZ", "40M", "7.03000", "CW", "", "20230102", "100100"};
// Two minutes after the log's 11:00:00. Where a test adds a second DL1ABC contact at 11:10:00,
// this time lies between the two and equals neither, which is what makes it ambiguous there.
const testing::Qsl kDl1abc{"DL1ABC", "80M", "3.70000", "SSB", "", "20230102", "110200"};

// The log with record n's mark replaced, for each pair given.
std::string WithMarks(std::string log, std::initializer_list<std::pair<int, char>> marks) {
  // Records are counted from 1 and the mark is a record's last byte, hence n * kRecordSize - 1.
  // With the 45-byte records that the write offsets further down show, record 1's mark is at byte
  // 44 and record 2's at byte 89. An n of 0 would wrap around to a huge index.
  for (const auto& [n, mark] : marks) log[static_cast<std::size_t>(n) * kRecordSize - 1] = mark;
  return log;
}

// Members are initialised in the order they are declared, so dir must stay above log, whose path
// is built from it. The constructor body runs after both and writes the unconfirmed log, so a test
// that needs other contents simply overwrites the file.
struct Station {
  Station() { WriteFileBytes(log, kLog); }
  testing::TempDir dir;
  std::string log = (dir / "record.dat").string();
  std::string Path(const char* name) const { return (dir / name).string(); }
  std::string Write(const char* name, const std::string& text) const {
    WriteFileBytes(Path(name), text);
    return Path(name);
  }
  // The zone is fixed to UTC because the services' files give UTC times and kLog is written in
  // UTC. With another zone the times would be shifted and the expected matches would no longer
  // hold. The extra arguments go after the fixed ones.
  Outcome Confirm(const std::string& file, std::vector<std::string> more = {}) const {
    std::vector<std::string> args = {"confirm", file, "--log", log, "--zone", "utc"};
    args.insert(args.end(), more.begin(), more.end());
    return Command(args);
  }
};

TEST(ConfirmCommand, ALotwReportMarksItsContactsAndNothingElseAndASecondRunChangesNothing) {
  Station st;
  const std::string report =
      st.Write("lotwreport.adi",
               testing::LotwReport({testing::LotwRecord(kW1aw, "DATA"), testing::LotwRecord(kK2xyz, "CW")}));

  // Import is tried first, while the log is still untouched, so the comparison with kLog below
  // proves the refusal wrote nothing. The message has to name the exact confirm command for this
  // same file.
  const Outcome imported = Command({"import", report, "--log", st.log, "--zone", "utc"});
  EXPECT_EQ(imported.status, 1);
  EXPECT_EQ(imported.err, "duvlog-adif: " + report +
                              " is a LoTW report, confirmations rather than contacts to add; apply it with "
                              "'duvlog-adif confirm " +
                              report + "'. Nothing was written.\n");
  EXPECT_EQ(ReadFileBytes(st.log), kLog);

  const Outcome run = st.Confirm(report);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // Record 2 starts with the mark N and record 1 with none, yet both count as newly set: an N is
  // no confirmation, so replacing it is neither "already set" nor "upgraded".
  EXPECT_EQ(run.out, report +
                         ", a LoTW report: 2 confirmations.\n"
                         "Marks set: 2, already set: 0, upgraded: 0; unmatched: 0, ambiguous: 0.\n");
  EXPECT_EQ(ReadFileBytes(st.log), WithMarks(kLog, {{1, 'L'}, {2, 'L'}}));

  // The same file applied again finds both L marks in place, so 2 moves from "set" to "already
  // set" and the bytes stay as they were.
  const Outcome again = st.Confirm(report);
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_TRUE(Has(again.out, "Marks set: 0, already set: 2, upgraded: 0;")) << again.out;
  EXPECT_TRUE(Has(again.out, "The log is unchanged.\n")) << again.out;
  EXPECT_EQ(ReadFileBytes(st.log), WithMarks(kLog, {{1, 'L'}, {2, 'L'}}));
}

TEST(ConfirmCommand, EachServiceSetsItsOwnLetterAndNeverWeakensOne) {
  Station st;
  WriteFileBytes(st.log, WithMarks(kLog, {{1, 'L'}}));
  // Three records with three outcomes: W1AW already has an L, which an eQSL confirmation leaves
  // alone and counts as already set; DL1ABC has no mark and gets E; the K2XYZ record, made with
  // "B", confirms nothing, so record 2 keeps its N.
  const std::string inbox =
      st.Write("inbox.adi", testing::EqslInbox({testing::EqslRecord(kW1aw), testing::EqslRecord(kDl1abc),
                                                testing::EqslRecord(kK2xyz, "B")}));
  const Outcome eqsl = st.Confirm(inbox);
  EXPECT_EQ(eqsl.status, 0) << eqsl.err;
  EXPECT_TRUE(Has(eqsl.out, "an eQSL inbox: 2 confirmations, and 1 record confirming nothing.\n"))
      << eqsl.out;
  EXPECT_TRUE(Has(eqsl.out, "Marks set: 1, already set: 1, upgraded: 0;")) << eqsl.out;
  EXPECT_EQ(ReadFileBytes(st.log), WithMarks(kLog, {{1, 'L'}, {3, 'E'}}));
  EXPECT_EQ(Command({"import", inbox, "--log", st.log}).status, 1) << "an inbox is no contacts to add";

  // In a logger's export the field decides the letter, not the file. QSL_RCVD turns DL1ABC's E
  // into Y, the one upgrade, while EQSL_QSL_RCVD gives K2XYZ an E, the one newly set mark.
  const std::string cards =
      st.Write("cards.adi",
               testing::LoggerExport({{kDl1abc, Adi("QSL_RCVD", "Y")}, {kK2xyz, Adi("EQSL_QSL_RCVD", "Y")}}));
  const Outcome card = st.Confirm(cards);
  EXPECT_EQ(card.status, 0) << card.err;
  EXPECT_TRUE(Has(card.out, "a logger's export: 2 confirmations.\n")) << card.out;
  EXPECT_TRUE(Has(card.out, "Marks set: 1, already set: 0, upgraded: 1;")) << card.out;
  EXPECT_EQ(ReadFileBytes(st.log), WithMarks(kLog, {{1, 'L'}, {2, 'E'}, {3, 'Y'}}));
}

// The settings file of the test's scratch XDG_CONFIG_HOME, taken away again at the end.
struct SettingsFolder {
  // XDG_CONFIG_HOME must be set before this is constructed, since path is built from getenv
  // without a check for null. Removal sits in the destructor so that it also happens when a failed
  // assertion leaves the test early; a settings file left behind would change the letters the
  // other tests expect.
  SettingsFolder() { std::filesystem::create_directories(path); }
  ~SettingsFolder() { std::filesystem::remove_all(path); }
  std::filesystem::path path = std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "duvlog";
};

TEST(ConfirmCommand, TheLettersComeFromTheSettingsFile) {
  Station st;
  const SettingsFolder folder;
  const std::filesystem::path& settings = folder.path;
  // The letter is given in lower case and stored in upper case: the log ends up with W, not w.
  WriteFileBytes(settings / "duvlog.conf", "mark-lotw = w\n");
  const std::string report =
      st.Write("lotwreport.adi", testing::LotwReport({testing::LotwRecord(kW1aw, "DATA")}));
  const Outcome run = st.Confirm(report);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFileBytes(st.log), WithMarks(kLog, {{1, 'W'}}));
  // Export reads the same settings, so it recognises W as the LoTW mark and writes LOTW_QSL_RCVD,
  // with the letter itself kept in APP_DUVLOG_MARK.
  const Outcome exported = Command({"export", "--log", st.log, "--zone", "utc"});
  EXPECT_TRUE(Has(exported.out, "<MODE:3>FT8 <LOTW_QSL_RCVD:1>Y <APP_DUVLOG_MARK:1>W <DXCC:3>291 "))
      << exported.out;

  WriteFileBytes(settings / "duvlog.conf", "# marks\nmark-lotw = LoTW\n");
  const Outcome bad = st.Confirm(report);
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "duvlog-adif: " + (settings / "duvlog.conf").string() +
                         ", line 2: mark-lotw \"LoTW\" is not one letter\n");
  EXPECT_EQ(Command({"export", "--log", st.log}).status, 1);
}

TEST(ConfirmCommand, WhatChangedNothingIsListedAndCanBeWrittenOut) {
  Station st;
  // Adds record 4, a second DL1ABC contact ten minutes after record 3, and record 5, a contact
  // with an empty MHz field. The first gives the report's DL1ABC two candidates; the second can be
  // matched only without comparing bands.
  WriteFileBytes(st.log, kLog + RecordBytes("DL1ABC", "JO62", "01-02-2023", "11:10:00", "3.7", "SSB", "") +
                             RecordBytes("VK2ABC", "QF56", "01-02-2023", "12:30:00", "", "SSB", ""));
  const testing::Qsl stranger{"N0CALL", "20M", "14.2", "SSB", "", "20230102", "120000"};
  const testing::Qsl no_mhz{"VK2ABC", "20M", "14.2", "SSB", "", "20230102", "123500"};
  const std::string report = st.Write(
      "lotwreport.adi",
      testing::LotwReport({testing::LotwRecord(kW1aw, "DATA"), testing::LotwRecord(stranger, "PHONE"),
                           testing::LotwRecord(kDl1abc, "PHONE"), testing::LotwRecord(no_mhz, "PHONE")}));
  // Of the four confirmations W1AW and VK2ABC would be marked, which gives the 2; N0CALL fits
  // nothing, and DL1ABC at 11:02 fits both records 3 and 4. VK2ABC is marked but still listed,
  // because its band could not be checked against the log.
  const Outcome dry = st.Confirm(report, {"--dry-run", "--unmatched", st.Path("unmatched.adi")});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(dry.out,
            report +
                ", a LoTW report: 4 confirmations.\n"
                "Marks that would be set: 2, already set: 0, upgraded: 0; unmatched: 1, ambiguous: 1.\n"
                "Unmatched, no contact of the log fits:\n"
                "  record 2: N0CALL 20m SSB 2023-01-02 12:00:00 UTC (LoTW)\n"
                "Ambiguous, more than one contact fits, none changed:\n"
                "  record 3: DL1ABC 80m SSB 2023-01-02 11:02:00 UTC (LoTW), log records 3 and 4\n"
                "Matched to a contact whose MHz gives no band, the one candidate:\n"
                "  record 4: VK2ABC 20m SSB 2023-01-02 12:35:00 UTC (LoTW), log record 5\n"
                "Dry run: nothing was written.\n");
  EXPECT_EQ(ReadFileBytes(st.log).substr(0, kLog.size()), kLog);
  EXPECT_FALSE(std::filesystem::exists(st.Path("unmatched.adi"))) << "a dry run writes nothing";

  const Outcome run = st.Confirm(report, {"--unmatched", st.Path("unmatched.adi")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Has(run.out, "What changed nothing was written to " + st.Path("unmatched.adi") + ".\n"))
      << run.out;
  const AdiDocument unmatched = ParseAdi(ReadFileBytes(st.Path("unmatched.adi")));
  ASSERT_TRUE(unmatched.problems.empty()) << unmatched.problems.front().message;
  // An assertion that ends the test, because the lines below index into records and would read
  // past the end if one were lacking.
  ASSERT_EQ(unmatched.records.size(), 2u);
  EXPECT_EQ(unmatched.records[0].Find("CALL")->value, "N0CALL");
  // The ambiguous record is kept along with the unmatched one, in the order of the report. VK2ABC
  // is absent because it was marked.
  EXPECT_EQ(unmatched.records[1].Find("CALL")->value, "DL1ABC");
  EXPECT_EQ(unmatched.records[1].Find("QSLRDATE")->value, "20230110") << "every field as the file had it";
  EXPECT_EQ(unmatched.header[0].name, "PROGRAMID");
  EXPECT_EQ(unmatched.header[0].value, "LoTW");
  // The count in the header is 2, the records in this file, although the report it came from held
  // four.
  EXPECT_EQ(unmatched.header[2].name, "APP_LOTW_NUMREC");
  EXPECT_EQ(unmatched.header[2].value, "2");
}

// The left-overs of each service's file, fed back after the operator mended the contact that did not
// match: the same service's marks, never a card; and never contacts to add.
TEST(ConfirmCommand, TheLeftOversAreTheSameServicesFileAndMatchOnceTheContactIsMended) {
  struct Case {
    const char* what;
    std::string file;
    char mark;
    bool import_refused;
  };
  // Logged an hour off: 10:01 UTC in the other station's log, 09:00 in this one.
  const testing::Qsl late{"K2XYZ", "40M", "7.03000", "CW", "", "20230102", "100100"};
  const testing::Qsl stranger{"N0CALL", "20M", "14.2", "SSB", "", "20230102", "120000"};
  const Case cases[] = {
      {"a LoTW report",
       testing::LotwReport({testing::LotwRecord(kW1aw, "DATA"), testing::LotwRecord(late, "CW"),
                            testing::LotwRecord(stranger, "PHONE")}),
       'L', true},
      {"an eQSL inbox",
       testing::EqslInbox(
           {testing::EqslRecord(kW1aw), testing::EqslRecord(late), testing::EqslRecord(stranger)}),
       'E', true},
      {"another logger's export",
       testing::LoggerExport(
           {{kW1aw, Adi("QSL_RCVD", "Y")}, {late, Adi("QSL_RCVD", "Y")}, {stranger, Adi("QSL_RCVD", "Y")}}),
       'Y', false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Station st;
    // Record 2 is replaced by the same contact at 09:00. The file's 10:01 is then 61 minutes away
    // and does not match, so late and stranger make up the 2 unmatched while W1AW is marked.
    const std::string offhour = RecordBytes("K2XYZ", "FN20", "01-02-2023", "09:00:00", "7.030", "CW", "N");
    const std::string log = kLog.substr(0, kRecordSize) + offhour + kLog.substr(2 * kRecordSize);
    WriteFileBytes(st.log, log);
    const std::string report = st.Write("report.adi", c.file);
    const std::string left = st.Path("left.adi");
    const Outcome first = st.Confirm(report, {"--unmatched", left});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_TRUE(Has(first.out, "; unmatched: 2, ambiguous: 0.\n")) << first.out;

    // Another logger's export is its contacts as well; a dry run keeps them out of this log.
    for (const bool dry : {true, false}) {
      std::vector<std::string> args = {"import", left, "--log", st.log, "--zone", "utc"};
      if (dry) args.emplace_back("--dry-run");
      // A logger's export may really be imported, so for that case only the dry run is made; a
      // real one would add contacts and upset the size check and the second confirm. The two
      // services' files are tried both ways and must be refused both times.
      if (!dry && !c.import_refused) continue;
      const Outcome imported = Command(args);
      EXPECT_EQ(imported.status, c.import_refused ? 1 : 0) << imported.err << imported.out;
      if (c.import_refused) {
        EXPECT_TRUE(Has(imported.err, " rather than contacts to add")) << imported.err;
      }
    }
    EXPECT_EQ(ReadFileBytes(st.log).size(), log.size());
    const std::string mended = RecordBytes("K2XYZ", "FN20", "01-02-2023", "10:00:00", "7.030", "CW", "N");
    // Reads the log again instead of reusing the earlier string, because record 1 now carries the
    // mark set by the first run. Only record 2 is exchanged, with its time put right to 10:00.
    const std::string before = ReadFileBytes(st.log);
    WriteFileBytes(st.log, before.substr(0, kRecordSize) + mended + before.substr(2 * kRecordSize));

    const std::string still_left = st.Path("still-left.adi");
    // Something already stands in the output file, so finding exactly one record there afterwards
    // shows the file was replaced and not appended to.
    WriteFileBytes(still_left, "the left-overs of an earlier run\n");
    const Outcome again = st.Confirm(left, {"--unmatched", still_left});
    ASSERT_EQ(again.status, 0) << again.err;
    // The expected kind is worked out from the original file, so this fails if the left-overs were
    // read back as another kind, which would also set another letter.
    EXPECT_TRUE(Has(again.out, left + ", " + std::string(KindName(ReadConfirmations(ParseAdi(c.file)).kind)) +
                                   ": 2 confirmations"))
        << again.out;
    EXPECT_TRUE(Has(again.out, "Marks set: 1, already set: 0, upgraded: 0; unmatched: 1, ambiguous: 0.\n"))
        << again.out;
    // Byte 2 * kRecordSize - 1 is the mark of the mended record 2: L, E or Y according to the
    // service.
    EXPECT_EQ(ReadFileBytes(st.log)[2 * kRecordSize - 1], c.mark);
    const AdiDocument still = ParseAdi(ReadFileBytes(still_left));
    ASSERT_EQ(still.records.size(), 1u) << "the earlier file replaced by what is left now";
    EXPECT_EQ(still.records[0].Find("CALL")->value, "N0CALL");
    for (const auto& entry : std::filesystem::directory_iterator(st.dir.path()))
      EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path() << " left behind";
  }
}

// A service's file with faults the operator cannot mend: what can be read is applied, the rest named
// (twenty lines of each kind, then a count) and kept in the left-over file whole.
TEST(ConfirmCommand, WhatCanBeReadIsAppliedAndEveryListStopsAfterTwenty) {
  Station st;
  // Record 4 is a second W1AW contact twenty minutes after record 1, and record 5 holds a callsign
  // of exactly ten characters, the length at which the log cuts a longer one.
  WriteFileBytes(st.log, kLog + RecordBytes("W1AW", "FN31", "01-02-2023", "09:50:00", "14.074", "FT8", "") +
                             RecordBytes("VP2V/W1ABC", "FK78", "01-02-2023", "13:00:00", "14.2", "SSB", ""));
  std::vector<std::string> records;
  for (int i = 0; i < 25; ++i) {  // no TIME_ON
    std::string record = testing::LotwRecord(kK2xyz, "CW");
    // The erased length is that of the tag plus kK2xyz's six-digit time, so the two must be kept
    // in step. If the fixture stopped writing this tag, find would return npos and erase would
    // throw instead of leaving the record intact unnoticed.
    const std::size_t time = record.find("<TIME_ON:6>");
    records.push_back(record.erase(time, std::string("<TIME_ON:6>100100").size()));
  }
  // These are records 26 to 47 of the report, N0XX to N21XX. A list of twenty therefore ends with
  // N19XX at record 45, leaves two to the count, and must not show N20XX.
  for (int i = 0; i < 22; ++i) {
    const testing::Qsl stranger{"N" + std::to_string(i) + "XX", "20M", "", "SSB", "", "20230102", "120000"};
    records.push_back(testing::LotwRecord(stranger, "PHONE"));
  }
  // Both W1AW contacts are candidates, and the exact 09:50:00 decides for record 4. The next
  // callsign has eleven characters and matches record 5 by its first ten. The last record names
  // neither band nor frequency and is matched to nothing, although DL1ABC is in the log at that
  // very time.
  records.push_back(testing::LotwRecord({"W1AW", "20M", "", "FT8", "", "20230102", "095000"}, "DATA"));
  records.push_back(
      testing::LotwRecord({"VP2V/W1ABCD", "20M", "", "SSB", "", "20230102", "130000"}, "PHONE"));
  records.push_back(testing::LotwRecord({"DL1ABC", "", "", "SSB", "", "20230102", "110000"}, "PHONE"));
  const std::string report = st.Write("lotwreport.adi", testing::LotwReport(records));
  const std::string left = st.Path("left.adi");

  const Outcome run = st.Confirm(report, {"--unmatched", left});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(Has(run.out, ", a LoTW report: 25 confirmations, and 25 records that cannot be read.\n"))
      << run.out;
  // The parts add up to the 25 readable confirmations: 2 marked, 22 unmatched and 1 without a
  // band.
  EXPECT_TRUE(Has(run.out,
                  "Marks set: 2, already set: 0, upgraded: 0; unmatched: 22, ambiguous: 0, "
                  "without a band: 1.\n"))
      << run.out;
  EXPECT_TRUE(Has(run.out, "  record 45: N19XX 20m SSB 2023-01-02 12:00:00 UTC (LoTW)\n  and 2 more\n"))
      << run.out;
  EXPECT_FALSE(Has(run.out, "N20XX")) << run.out;
  EXPECT_TRUE(Has(run.out,
                  "Without a band, neither BAND nor FREQ names one, matched to nothing:\n"
                  "  record 50: DL1ABC (no band) SSB 2023-01-02 11:00:00 UTC (LoTW)\n"))
      << run.out;
  EXPECT_TRUE(Has(run.out, "Matched among several contacts by the time the log holds exactly: 1.\n"));
  EXPECT_TRUE(Has(run.out, "Matched to a callsign the log holds cut to its first 10 characters: 1.\n"));
  EXPECT_TRUE(Has(run.out,
                  "Passed over, records that cannot be read:\n"
                  "  record 1 at byte 278: TIME_ON \"\" is not a time HHMM or HHMMSS\n"))
      << run.out;
  EXPECT_TRUE(Has(run.out, "is not a time HHMM or HHMMSS\n  and 5 more\n")) << run.out;
  // The first three records stay as they were: K2XYZ is named only by records without a time,
  // DL1ABC only by the one without a band, and W1AW's mark went to record 4.
  EXPECT_EQ(ReadFileBytes(st.log),
            WithMarks(kLog, {}) +
                RecordBytes("W1AW", "FN31", "01-02-2023", "09:50:00", "14.074", "FT8", "L") +
                RecordBytes("VP2V/W1ABC", "FK78", "01-02-2023", "13:00:00", "14.2", "SSB", "L"));
  const AdiDocument kept = ParseAdi(ReadFileBytes(left));
  // Unreadable, unmatched and bandless records are all kept, 48 of the 50; the two that set marks
  // are left out.
  EXPECT_EQ(kept.records.size(), 25u + 22u + 1u) << "the file holds every one the lists leave out";
  EXPECT_TRUE(kept.problems.empty());
}

TEST(ConfirmCommand, ACutReportAMissingLogAndALogInUseAreLeftAlone) {
  Station st;
  // The false leaves off the report's closing tag. The one record in it is whole and would match,
  // so the unchanged log shows that the missing end alone stops the run.
  const std::string cut =
      st.Write("cut.adi", testing::LotwReport({testing::LotwRecord(kW1aw, "DATA")}, false));
  const Outcome refused = st.Confirm(cut, {"--unmatched", st.Path("unmatched.adi")});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "duvlog-adif: " + cut +
                " is a LoTW report without its closing <APP_LoTW_EOF>: the download was cut short. "
                "Download it again; nothing was written.\n");
  EXPECT_EQ(refused.out, "");
  EXPECT_FALSE(std::filesystem::exists(st.Path("unmatched.adi")));
  EXPECT_EQ(ReadFileBytes(st.log), kLog);

  // Refused whole as well: a file that is no ADIF at all, and one whose structure breaks off.
  const std::string text = st.Write("notes.adi", "W1AW 20m FT8 confirmed by card\n");
  EXPECT_EQ(st.Confirm(text).err, "duvlog-adif: " + text +
                                      " holds no ADIF header and no record: it is no file of confirmations. "
                                      "Nothing was written.\n");
  // The first record is good and would mark W1AW; the second breaks the structure. Unlike a record
  // that merely lacks a time, this refuses the whole file, so the good record must not be applied
  // either.
  const std::string broken = st.Write(
      "broken.adi", testing::LotwReport({testing::LotwRecord(kW1aw, "DATA") + "<CALL:4:>K2XYZ<EOR>"}));
  const Outcome stopped = st.Confirm(broken);
  EXPECT_EQ(stopped.status, 1);
  EXPECT_TRUE(Has(stopped.err, "record 2 at byte ")) << stopped.err;
  EXPECT_TRUE(Has(stopped.err, "nothing was written to " + st.log + "\n")) << stopped.err;
  EXPECT_EQ(ReadFileBytes(st.log), kLog);

  const std::string report =
      st.Write("lotwreport.adi", testing::LotwReport({testing::LotwRecord(kW1aw, "DATA")}));
  const Outcome missing = Command({"confirm", report, "--log", st.Path("none.dat")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "duvlog-adif: cannot open the log " + st.Path("none.dat") +
                             ": No such file or directory. Nothing was written.\n");
  EXPECT_FALSE(std::filesystem::exists(st.Path("none.dat")));

  // The log is given under another spelling, with "./" in the path, so comparing the names as text
  // would not be enough to catch it. The second turn names the report itself, which would
  // otherwise be overwritten by its own left-overs.
  for (const std::string& over : {st.Path("./record.dat"), report}) {
    const Outcome refused_over = st.Confirm(report, {"--unmatched", over});
    EXPECT_EQ(refused_over.status, 1);
    EXPECT_EQ(refused_over.err,
              "duvlog-adif: " + over + " is the log or the file read; nothing was written\n");
  }
  EXPECT_EQ(ReadFileBytes(report), testing::LotwReport({testing::LotwRecord(kW1aw, "DATA")}));

  // Only a program of the earlier version keeps the log to itself, and each is named as what it is.
  using As = testing::EarlierVersionHold::As;
  // The empty text stands for the import case, whose message has the log's path in the middle and
  // so cannot be built as path plus ending; the expectation below tests the first character to
  // choose between the two forms.
  for (const auto& [as, said] :
       {std::pair{As::kLogbook,
                  " is in use by a logbook of an earlier version, which keeps the log to itself; "
                  "leave that logbook first. Nothing was written.\n"},
        std::pair{As::kImport, ""}}) {
    testing::EarlierVersionHold earlier(st.log, as);
    // Without this check a hold that failed to take would leave the log free, and the run below
    // would fail for a misleading reason.
    ASSERT_TRUE(earlier.held());
    const Outcome in_use = st.Confirm(report);
    EXPECT_EQ(in_use.status, 1);
    EXPECT_EQ(in_use.err, *said ? "duvlog-adif: " + st.log + said
                                : "duvlog-adif: an import of an earlier version is adding contacts to " +
                                      st.log + "; try again when it has ended. Nothing was written.\n");
  }
  EXPECT_EQ(ReadFileBytes(st.log), kLog);
}

// Every contact of the log confirmed by one file, so that a run has three marks to write.
struct ThreeMarks : Station {
  // The base Station is complete before these members are initialised, so Write and log can be
  // used here. report must stay above args, which copies its path.
  std::string report = Write("lotwreport.adi", testing::LotwReport({testing::LotwRecord(kW1aw, "DATA"),
                                                                    testing::LotwRecord(kK2xyz, "CW"),
                                                                    testing::LotwRecord(kDl1abc, "PHONE")}));
  std::vector<std::string> args = {"confirm", report, "--log", log, "--zone", "utc"};
  const std::string done = WithMarks(kLog, {{1, 'L'}, {2, 'L'}, {3, 'L'}});
};

TEST(ConfirmCommand, AFailedWriteStopsTheRunWhichARunAgainFinishes) {
  ThreeMarks st;
  testing::FaultFiles files;
  // Lets the first WriteAt through and fails the second once with EIO, so the run breaks off with
  // record 1 marked and record 2 not.
  files.Inject({.call = testing::FaultFiles::Call::kWriteAt, .error = EIO, .skip = 1, .times = 1});
  std::ostringstream out, err;
  EXPECT_EQ(RunAdifCommand(st.args, out, err, files), exit_status::kFailed);
  EXPECT_EQ(err.str(),
            "duvlog-adif: " + st.log +
                ": Device I/O error after setting 1 of 3 marks; run confirm again to set the rest.\n");
  EXPECT_EQ(ReadFileBytes(st.log), WithMarks(kLog, {{1, 'L'}}));
  // Offsets 44 and 89 are the last bytes of records 1 and 2. The failed call is listed as well,
  // and the absence of one at 134 shows that record 3 was not tried after the error.
  EXPECT_EQ(files.CallsOf("WriteAt"), (std::vector<std::string>{"WriteAt 44 1", "WriteAt 89 1"}))
      << "one byte a mark, nothing else written";

  // Runs without the injected fault. The mark from the broken run counts as already set, so only
  // the other two are written.
  const Outcome again = st.Confirm(st.report);
  EXPECT_TRUE(Has(again.out, "Marks set: 2, already set: 1, upgraded: 0;")) << again.out;
  EXPECT_EQ(ReadFileBytes(st.log), st.done);
}

TEST(ConfirmCommand, ATerminationSignalStopsTheRunBetweenTwoMarks) {
  ThreeMarks st;
  testing::FaultFiles files;
  int writes = 0;
  files.during = [&](testing::FaultFiles::Call call) {
    // The counter advances only on WriteAt, since && skips it for other calls. The signal arrives
    // during the second write, which still completes: two marks are set and the third is not
    // begun. The command has to catch SIGTERM while it writes, or the raise would end the test
    // program itself.
    if (call == testing::FaultFiles::Call::kWriteAt && ++writes == 2) std::raise(SIGTERM);
  };
  std::ostringstream out, err;
  EXPECT_EQ(RunAdifCommand(st.args, out, err, files), exit_status::kFailed);
  EXPECT_EQ(err.str(),
            "duvlog-adif: " + st.log +
                ": stopped by SIGTERM after setting 2 of 3 marks; run confirm again to set the rest.\n");
  // No summary may appear for a run that was stopped; the count of marks set is in the error
  // message alone.
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(ReadFileBytes(st.log), WithMarks(kLog, {{1, 'L'}, {2, 'L'}}));
  EXPECT_EQ(st.Confirm(st.report).status, 0);
  EXPECT_EQ(ReadFileBytes(st.log), st.done);
}

TEST(ConfirmCommand, ImportNamesATagWithoutALengthInsideARecordOnce) {
  Station st;
  // The tag without a length stands in both records, once before a line break and once before a
  // space, yet the output names it a single time, with the record where it first occurred. Neither
  // use costs its record: the three contacts of kLog and these two make five.
  const std::string file = st.Write("flags.adi",
                                    "<CALL:4>N0AA <XX_FLAG>\n<QSO_DATE:8>20230102<TIME_ON:4>1200<EOR>\n"
                                    "<CALL:4>N0BB <XX_FLAG> <QSO_DATE:8>20230102<TIME_ON:4>1300<EOR>\n");
  const Outcome run = Command({"import", file, "--log", st.log, "--zone", "utc"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "Added 2 contacts; the log now holds 5 records.\n"
            "A tag without a length inside a record was passed over: <XX_FLAG> (first in record 1)\n");
}

}  // namespace
}  // namespace duv
