// The import on the shapes other loggers write and on files that must be refused whole.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "adif/import_plan.h"
#include "adif_test_kit.h"

namespace duv {
namespace {

using testing::AsBytes;
using testing::Fixture;
using testing::RecordBytes;

// Runs ADIF text through reading, conversion and planning, and compares the records, counts and
// report with written-down answers. ParseAdi makes a document, ConvertFile turns it into contacts
// in the log's zone or into problems, and PlanImport sets those contacts against a log to split
// off duplicates. Tests that index into the converted contacts first assert that there are no
// problems. Tests in local time set the process's zone before converting. Two tests work on
// ContactIndex alone, and one starts from CallToFit.
struct Shape {
  const char* fixture;
  Zone zone;
  const char* tz;
  std::vector<std::string> records;
  std::map<std::string, long> no_place;
  std::map<std::string, long> cut;
};

TEST(Import, TheShapesOtherLoggersWrite) {
  const Shape shapes[] = {
      {"import_header_lower_case_crlf.adi",
       Zone::Utc,
       "UTC0",
       {RecordBytes("DL1ABC", "JO62Q", "01-02-2023", "09:30:00", "14.074", "FT4", "Y"),
        RecordBytes("OK1XY", "", "01-02-2023", "23:59:59", "7.0305", "CW", ""),
        RecordBytes("F5ABC", "", "01-03-2023", "00:00:01", "", "LSB", "N")},
       {{"APP_FIXTURE_ID", 1},
        {"BAND", 1},
        {"COMMENT", 1},
        {"NAME", 1},
        {"QSL_RCVD", 1},
        {"RST_RCVD", 2},
        {"RST_SENT", 2}},
       {{"GRIDSQUARE", 1}}},
      // The same file into a log kept in New York time: the last two go back over midnight.
      {"import_header_lower_case_crlf.adi",
       Zone::Local,
       testing::kNewYork,
       {RecordBytes("DL1ABC", "JO62Q", "01-02-2023", "04:30:00", "14.074", "FT4", "Y"),
        RecordBytes("OK1XY", "", "01-02-2023", "18:59:59", "7.0305", "CW", ""),
        RecordBytes("F5ABC", "", "01-02-2023", "19:00:01", "", "LSB", "N")},
       {{"APP_FIXTURE_ID", 1},
        {"BAND", 1},
        {"COMMENT", 1},
        {"NAME", 1},
        {"QSL_RCVD", 1},
        {"RST_RCVD", 2},
        {"RST_SENT", 2}},
       {{"GRIDSQUARE", 1}}},
      {"import_no_header_one_line.adi",
       Zone::Utc,
       "UTC0",
       // PA/DL1ABC/P keeps its station without its /P
       {RecordBytes("PA/DL1ABC", "", "07-04-2022", "12:00:00", "1296.12", "FM", "N"),
        RecordBytes("VE3ABC/VE8", "EN82", "07-05-2022", "00:01:00", "3.583", "OLIV", "")},
       {},
       {{"FREQ", 1}, {"SUBMODE", 1}}},
      {"import_header_starts_with_tag.adi",
       Zone::Local,
       testing::kTokyo,
       {RecordBytes("K1ZZ", "", "11-27-2021", "09:01:00", "14.025", "CW", ""),
        RecordBytes("W4ABC", "", "11-27-2021", "09:02:30", "7.001", "CW", "")},
       {{"CONTEST_ID", 2}, {"OPERATOR", 2}, {"RST_RCVD", 2}, {"RST_SENT", 2}, {"SRX_STRING", 2}, {"STX", 2}},
       {}},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(std::string(shape.fixture) + " in " + shape.tz);
    // Must stand before ConvertFile, which turns UTC into this zone for a log kept in local time:
    // 23:59:59 on 2 January becomes 18:59:59 in New York. It lasts to the end of the loop pass, so
    // the next row starts with its own.
    testing::ZoneForTest zone(shape.tz);
    const AdiDocument doc = ParseAdi(Fixture(shape.fixture));
    const ConvertedFile file = ConvertFile(doc, shape.zone);
    // Stops here on a problem, since the plan of a file that failed to convert would prove
    // nothing. front() is read only when the check fails, and then the list has an entry.
    ASSERT_TRUE(file.problems.empty()) << ProblemText(file.problems.front());
    const ImportPlan plan = PlanImport(file, {}, false);
    std::vector<std::string> records;
    for (const ContactRecord& r : plan.contacts) records.push_back(AsBytes(r));
    EXPECT_EQ(records, shape.records);
    EXPECT_EQ(plan.no_place, shape.no_place);
    EXPECT_EQ(plan.cut, shape.cut);
  }
}

// Each row is a file that must convert to problems, compared as exact text and in order. FREQ
// shows both limits of the seven characters: 24048000.5 has eight whole digits, and 0.00000001 cut
// to seven is 0.00000, which is no frequency.
TEST(Import, RecordsThatCannotBeTakenStopTheWholeFile) {
  struct Case {
    std::string text;
    Zone zone;
    std::vector<std::string> problems;  // ProblemText of each, in file order
  };
  // The tag takes 8 bytes, the value 4, the end mark 5 and the newline 1, so the second record
  // starts at offset 18. Changing this text moves the offsets expected below.
  const std::string first = "<CALL:4>W1AW<EOR>\n";  // 18 bytes
  // Offsets count from 0. A missing CALL is placed at the start of its record, a bad field at its
  // own tag: after the 12 bytes of CALL comes QSO_DATE at 12, and 20 bytes on TIME_ON at 32. The
  // CALL of length 10 runs past the end because only 9 bytes follow its tag.
  const Case cases[] = {
      {first + "<QSO_DATE:8>19940305<TIME_ON:4>1300<EOR>\n",
       Zone::Utc,
       {"record 2 at byte 18: the record has no CALL"}},
      {first + "<CALL:0><EOR><CALL:3>   <EOR>",
       Zone::Utc,
       {"record 2 at byte 18: the record has no CALL", "record 3 at byte 31: the record has no CALL"}},
      {"<CALL:4>W1AW<QSO_DATE:8>19941305<TIME_ON:4>1200<EOR>",
       Zone::Utc,
       {"record 1 at byte 12: QSO_DATE \"19941305\" is not a date YYYYMMDD from 1930 on"}},
      {"<CALL:4>W1AW<QSO_DATE:8>19940305<TIME_ON:4>1260<EOR>",
       Zone::Utc,
       {"record 1 at byte 32: TIME_ON \"1260\" is not a time HHMM or HHMMSS"}},
      {"<CALL:4>W1AW<QSO_DATE:8>19940305<EOR>",
       Zone::Local,
       {"record 1 at byte 12: QSO_DATE without TIME_ON cannot be turned into local time (--zone utc takes it "
        "as it stands)"}},
      {"<CALL:4>W1AW<CALL:5>K2XYZ<EOR>",
       Zone::Utc,
       {"record 1 at byte 12: CALL appears twice in the record"}},
      {"<CALL:5>K\xC3\xB6"
       "AB<EOR>",
       Zone::Utc,
       {"record 1 at byte 0: CALL holds a byte outside printable ASCII: \"K\\xC3\\xB6AB\""}},
      // Problems of whole records come first, then the one that stopped the reading.
      {first + "<QSO_DATE:8>19940305<EOR><CALL:10>W1AW<EOR>",
       Zone::Utc,
       {"record 2 at byte 18: the record has no CALL",
        "record 3 at byte 43: the length of CALL (10) runs past the end of the file"}},
      {first + "<CALL 4>K2XYZ<EOR>", Zone::Utc, {"record 2 at byte 18: a bad tag: \"<CALL \""}},
      // A frequency is a positive number of MHz whose whole MHz fit the log's seven characters.
      {"<CALL:4>W1AW<FREQ:7>abc;rm <EOR>",
       Zone::Utc,
       {"record 1 at byte 12: FREQ \"abc;rm\" is not a positive number of MHz"}},
      {"<CALL:4>W1AW<FREQ:3>-14<EOR>",
       Zone::Utc,
       {"record 1 at byte 12: FREQ \"-14\" is not a positive number of MHz"}},
      {"<CALL:4>W1AW<FREQ:5>0.000<EOR>",
       Zone::Utc,
       {"record 1 at byte 12: FREQ \"0.000\" is not a positive number of MHz"}},
      {"<CALL:4>W1AW<FREQ:6>14,074<EOR>",
       Zone::Utc,
       {"record 1 at byte 12: FREQ \"14,074\" is not a positive number of MHz"}},
      {"<CALL:4>W1AW<FREQ:10>24048000.5<EOR>",
       Zone::Utc,
       {"record 1 at byte 12: FREQ \"24048000.5\" has more whole MHz than the log's 7 characters hold"}},
      {"<CALL:4>W1AW<FREQ:10>0.00000001<EOR>",
       Zone::Utc,
       {"record 1 at byte 12: FREQ \"0.00000001\" cut to the log's 7 characters would be no frequency"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ConvertedFile file = ConvertFile(ParseAdi(c.text), c.zone);
    std::vector<std::string> problems;
    for (const AdiProblem& p : file.problems) problems.push_back(ProblemText(p));
    EXPECT_EQ(problems, c.problems);
  }
  // Under UTC a date without a time is taken as it stands.
  const ConvertedFile utc = ConvertFile(ParseAdi("<CALL:4>W1AW<QSO_DATE:8>19940305<EOR>"), Zone::Utc);
  ASSERT_TRUE(utc.problems.empty());
  EXPECT_EQ(AsBytes(utc.contacts[0].record), RecordBytes("W1AW", "", "03-05-1994"));
}

TEST(Import, ValuesAreFittedAsTheNewContactFormFitsThem) {
  struct Case {
    const char* fields;
    std::string record;
    // Names the field the kept value came from: with MODE PSK and SUBMODE psk31 the log takes PSK3
    // from SUBMODE, so SUBMODE is the one cut.
    std::vector<std::string> cut;
    std::vector<std::string> no_place;
  };
  const Case cases[] = {
      {"<CALL:13>w1abcdefg/qrp", RecordBytes("W1ABCDEFG"), {}, {}},
      {"<CALL:4>W1AW<GRIDSQUARE:8>fn31pr12<FREQ:12>14.070000000",
       RecordBytes("W1AW", "FN31P", "", "", "14.07"),
       {"GRIDSQUARE"},
       {}},
      {"<CALL:4>W1AW<FREQ:10>1296.10000", RecordBytes("W1AW", "", "", "", "1296.1"), {}, {}},
      {"<CALL:4>W1AW<FREQ:9>10368.000", RecordBytes("W1AW", "", "", "", "10368"), {}, {}},
      {"<CALL:4>W1AW<FREQ:9>14.074123", RecordBytes("W1AW", "", "", "", "14.0741"), {"FREQ"}, {}},
      {"<CALL:4>W1AW<FREQ:9>1234567.8", RecordBytes("W1AW", "", "", "", "1234567"), {"FREQ"}, {}},
      {"<CALL:4>W1AW<FREQ:4>.475", RecordBytes("W1AW", "", "", "", ".475"), {}, {}},
      {"<CALL:4>W1AW<MODE:6>DOMINO", RecordBytes("W1AW", "", "", "", "", "DOMI"), {"MODE"}, {}},
      {"<CALL:4>W1AW<MODE:3>PSK<SUBMODE:5>psk31",
       RecordBytes("W1AW", "", "", "", "", "PSK3"),
       {"SUBMODE"},
       {}},
      {"<CALL:4>W1AW<MODE:3>SSB<SUBMODE:0>", RecordBytes("W1AW", "", "", "", "", "SSB"), {}, {}},
      {"<CALL:4>W1AW<QSL_RCVD:1>V", RecordBytes("W1AW", "", "", "", "", "", "Y"), {}, {}},
      {"<CALL:4>W1AW<QSL_RCVD:1>n", RecordBytes("W1AW", "", "", "", "", "", "N"), {}, {}},
      {"<CALL:4>W1AW<QSL_RCVD:1>I", RecordBytes("W1AW", "", "", "", "", "", "N"), {}, {"QSL_RCVD"}},
      {"<CALL:4>W1AW<BAND:3>20m<FREQ:6>14.070", RecordBytes("W1AW", "", "", "", "14.070"), {}, {}},
      {"<CALL:6> W1AW <NAME:0><NAME_INTL:5>J\xC3\xB6rg<TIME_OFF:4>1200",
       RecordBytes("W1AW"),
       {},
       {"NAME_INTL", "TIME_OFF"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    const ConvertedFile file = ConvertFile(ParseAdi(std::string(c.fields) + "<EOR>"), Zone::Utc);
    ASSERT_TRUE(file.problems.empty()) << ProblemText(file.problems.front());
    EXPECT_EQ(AsBytes(file.contacts[0].record), c.record);
    EXPECT_EQ(file.contacts[0].cut, c.cut);
    EXPECT_EQ(file.contacts[0].no_place, c.no_place);
  }
}

TEST(Import, TheSameContactIsSkippedUnlessKept) {
  // One contact: the same callsign, band and mode, starting within a minute.
  const std::vector<ContactRecord> log = {
      testing::AsRecord(RecordBytes("W1AW", "FN31", "03-05-1994", "12:00:00", "14.070", "CW", "Y")),
      testing::AsRecord(RecordBytes("k2xyz", "", "03-05-1994", "12:00:00")),
  };
  struct Case {
    const char* fields;
    long long log_record;  // the same contact in the log, or 0
    long earlier;          // or in the file, or 0
  };
  // The window is a minute either way with its end included: 11:59:00 is 60 s before the log's
  // 12:00:00 and matches, 12:01:01 is 61 s after and does not. The 12:01:01 row is only 31 s from
  // the first row, on the same band and mode, yet counts as new, so a contact found to be a
  // duplicate is not itself compared with later ones. The row at 12:03:30 matches the one at
  // 12:03:00, which was new.
  const Case cases[] = {
      {"<CALL:4>w1aw<TIME_ON:6>120030<FREQ:6>14.025<MODE:2>CW", 1, 0},   // 30 s on, lower case, other MHz
      {"<CALL:5>K2XYZ<TIME_ON:6>120000", 2, 0},                          // neither has a band or a mode
      {"<CALL:4>W1AW<TIME_ON:6>120000<FREQ:5>7.030<MODE:2>CW", 0, 0},    // another band
      {"<CALL:4>W1AW<TIME_ON:6>120000<FREQ:6>14.070<MODE:3>SSB", 0, 0},  // another mode
      {"<CALL:4>W1AW<TIME_ON:6>120300<FREQ:6>14.070<MODE:2>CW", 0, 0},   // three minutes later
      {"<CALL:4>W1AW<TIME_ON:6>120330<FREQ:6>14.070<MODE:2>CW<NAME:3>Bob", 0, 5},  // twice in the file
      {"<CALL:4>W1AW<TIME_ON:6>120101<FREQ:6>14.070<MODE:2>CW", 0, 0},             // 61 s after the log's
      {"<CALL:4>W1AW<TIME_ON:6>115900<FREQ:6>14.070<MODE:2>CW", 1, 0},             // 60 s before it
      {"<CALL:4>W1AW<QSO_DATE:8>19940306<TIME_ON:6>120000<FREQ:6>14.070<MODE:2>CW", 0, 0},  // a day later
  };
  std::string text;
  // Row i becomes record i + 1 of the file. A row without a date gets 5 March 1994, the day of
  // both log records.
  for (const Case& c : cases)
    text += std::string(c.fields).find("QSO_DATE") == std::string::npos
                ? std::string("<QSO_DATE:8>19940305") + c.fields + "<EOR>"
                : std::string(c.fields) + "<EOR>";
  const ConvertedFile file = ConvertFile(ParseAdi(text), Zone::Utc);
  ASSERT_TRUE(file.problems.empty()) << ProblemText(file.problems.front());

  const ImportPlan skipping = PlanImport(file, log, false);
  // Two cursors walk the plan's lists in step with the rows. Each row takes the next entry of
  // exactly one list, so a contact put in the wrong list shows up at its own row.
  std::size_t duplicate = 0, taken = 0;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].fields);
    if (cases[i].log_record == 0 && cases[i].earlier == 0) {
      ASSERT_LT(taken, skipping.contacts.size());
      EXPECT_EQ(AsBytes(skipping.contacts[taken++]), AsBytes(file.contacts[i].record));
      continue;
    }
    ASSERT_LT(duplicate, skipping.duplicates.size());
    const DuplicateContact& d = skipping.duplicates[duplicate++];
    EXPECT_EQ(d.file_record, static_cast<long>(i + 1));
    EXPECT_EQ(d.log_record, cases[i].log_record);
    EXPECT_EQ(d.earlier_file_record, cases[i].earlier);
  }
  EXPECT_EQ(taken, skipping.contacts.size());
  EXPECT_EQ(duplicate, skipping.duplicates.size());
  // The only field without a place is the NAME in record 6, and that record is skipped as a
  // duplicate.
  EXPECT_TRUE(skipping.no_place.empty()) << "counted over the contacts added only";
  const std::string summary = PlanSummary(skipping);
  EXPECT_NE(summary.find("record 1: W1AW 03-05-1994 12:00:30, log record 1"), std::string::npos) << summary;
  EXPECT_NE(summary.find("record 6: W1AW 03-05-1994 12:03:30, record 5 of this file"), std::string::npos)
      << summary;
  EXPECT_NE(summary.find("skipped"), std::string::npos) << summary;

  // Keeping adds all nine contacts but still lists the duplicates: records 1, 2, 6 and 8. The NAME
  // is counted now, because record 6 is among the contacts added.
  const ImportPlan keeping = PlanImport(file, log, true);
  EXPECT_EQ(keeping.contacts.size(), std::size(cases));
  EXPECT_EQ(keeping.duplicates.size(), 4u);
  EXPECT_EQ(keeping.no_place, (std::map<std::string, long>{{"NAME", 1}}));
}

// The log stores local time without saying which pass of the hour it meant, so either UTC reading
// has to match.
TEST(Import, AContactOfTheRepeatedHourIsTheSameAsEitherReading) {
  struct Case {
    const char* place;
    const char* zone;
    const char* logged_date;  // the log's, at 01:46 or 02:46 local in the hour that passes twice
    const char* logged_time;
    const char* date;  // the file's UTC date, the two readings of that local time, an hour later
    const char* first;
    const char* second;
    const char* later;
  };
  // For New York, 05:46:10 UTC is 01:46:10 EDT and 06:46:10 is 01:46:10 EST, each 10 s from the
  // logged 01:46:00. 07:46:10 is 02:46:10 EST, an hour or more beyond both readings.
  const Case cases[] = {
      // 7 November 2027: 01:00 to 02:00 local passes twice, first EDT (05:xx UTC), then EST.
      {"New York", testing::kNewYork, "11-07-2027", "01:46:00", "20271107", "054610", "064610", "074610"},
      // 31 October 2027: 02:00 to 03:00 local passes twice, first CEST (00:xx UTC), then CET.
      {"Berlin", "CET-1CEST,M3.5.0,M10.5.0/3", "10-31-2027", "02:46:00", "20271031", "004610", "014610",
       "024610"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.place);
    const testing::ZoneForTest zone(c.zone);
    const std::vector<ContactRecord> log = {
        testing::AsRecord(RecordBytes("S59BL", "", c.logged_date, c.logged_time, "14.070", "PSK3")),
    };
    // Gives one record 1 kHz off the logged frequency, which is the same band, so that only the
    // time can decide.
    const auto contact = [&](const char* utc) {
      return std::string("<CALL:5>S59BL<QSO_DATE:8>") + c.date + "<TIME_ON:6>" + utc +
             "<FREQ:6>14.071<MODE:4>PSK3<EOR>";
    };
    for (const char* utc : {c.first, c.second}) {
      SCOPED_TRACE(utc);
      EXPECT_EQ(PlanImport(ConvertFile(ParseAdi(contact(utc)), Zone::Local), log, false).duplicate_count, 1);
    }
    EXPECT_EQ(PlanImport(ConvertFile(ParseAdi(contact(c.later)), Zone::Local), log, false).duplicate_count,
              0);
    // The same local time on another band and mode is another contact.
    const std::string other = std::string("<CALL:5>S59BL<QSO_DATE:8>") + c.date + "<TIME_ON:6>" + c.second +
                              "<FREQ:5>7.040<MODE:4>RTTY<EOR>";
    EXPECT_EQ(PlanImport(ConvertFile(ParseAdi(other), Zone::Local), log, false).duplicate_count, 0);
  }
}

// A plain subtraction of clock readings would miss both pairs. 01:59:50 EDT is 05:59:50 UTC, and
// the file's 06:00:10 reads 01:00:10 EST; 01:59:50 EST is 06:59:50 UTC, and 07:00:10 reads
// 03:00:10 EDT.
TEST(Import, TheSameContactAcrossTheMomentTheClocksChange) {
  // New York: on 7 November 2027 01:59:59 EDT is followed by 01:00:00 EST; on 14 March 2027
  // 01:59:59 EST by 03:00:00 EDT. Each pair is 20 s apart, the clock's readings an hour.
  const testing::ZoneForTest zone(testing::kNewYork);
  struct Case {
    const char* logged;  // the log's date and time
    const char* utc;     // the file's, 20 s later
  };
  const Case cases[] = {{"11-07-2027 01:59:50", "20271107 060010"},
                        {"03-14-2027 01:59:50", "20270314 070010"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    const std::string logged(c.logged), utc(c.utc);
    const std::vector<ContactRecord> log = {testing::AsRecord(
        RecordBytes("K1ABC", "", logged.substr(0, 10), logged.substr(11), "14.074", "FT8"))};
    const std::string text = "<CALL:5>K1ABC<QSO_DATE:8>" + utc.substr(0, 8) + "<TIME_ON:6>" + utc.substr(9) +
                             "<FREQ:6>14.075<MODE:3>FT8<EOR>";
    const ConvertedFile file = ConvertFile(ParseAdi(text), Zone::Local);
    EXPECT_EQ(PlanImport(file, log, false).duplicate_count, 1);
    // Two hours later is another contact.
    std::string later = text;
    // Only the two hour digits change, 06 to 08 and 07 to 09, so the length of 6 given in the tag
    // still holds. This adds to the second digit alone and works while the sum stays below 10.
    later.replace(later.find(utc.substr(9)), 2,
                  utc.substr(9, 1) + std::to_string(std::stoi(utc.substr(10, 1)) + 2));
    EXPECT_EQ(PlanImport(ConvertFile(ParseAdi(later), Zone::Local), log, false).duplicate_count, 0) << later;
  }
}

TEST(Import, TheIndexFindsEveryContactAgainThroughItsGrowth) {
  ContactIndex index;
  constexpr long long kContacts = 50000;  // past several doublings of the table
  // Gives each i a contact of its own: the callsign from i % 1000, the day from the thousands, and
  // a minute that moves by two every 18000, so that no two fall within the one-minute window. For
  // i = 19007 with k that is k7 on 01-11-2024 at 12:12:00.
  auto contact = [](long long i, const char* call) {
    return testing::AsRecord(
        RecordBytes(call + std::to_string(i % 1000), "", "01-" + std::to_string(10 + i / 1000 % 18) + "-2024",
                    "12:" + std::to_string(10 + 2 * (i / 18000)) + ":00", "14.074", "FT8"));
  };
  // FindOrAdd gives nothing when the contact was new and has been added; a value here would mean
  // two different contacts taken for one.
  for (long long i = 0; i < kContacts; ++i) ASSERT_FALSE(index.FindOrAdd(contact(i, "k"), i + 1)) << i;
  EXPECT_EQ(index.size(), static_cast<std::size_t>(kContacts));
  for (long long i = 0; i < kContacts; i += 997) EXPECT_EQ(index.FindOrAdd(contact(i, "K"), -1), i + 1) << i;
  // K/7 differs from K7, so it is new and goes in under -2; the second call finds that entry and
  // its -3 is not used.
  EXPECT_FALSE(index.FindOrAdd(contact(7, "K/"), -2));
  EXPECT_EQ(index.FindOrAdd(contact(7, "k/"), -3), -2);
}

// A stored frequency stands for its band when it reads whole as a number in one, at the band's very
// edges too; any other text stands only for itself.
TEST(Import, TheFrequencyTextsOfOneBandAreOneBand) {
  struct Case {
    const char* logged;
    const char* asked;
    bool same;
  };
  // 14.35 is the upper edge of the 20 m band and still in it, 14.3501 is out. 1.4E1 reads as 14
  // and 0x1C as 28, so exponent and hexadecimal forms count as numbers. 14.07x is no number as a
  // whole: it equals itself but not 14.07X, where the case differs. Two empty texts match each
  // other, but an empty one does not match 14.074.
  const Case cases[] = {
      {"14.074", "14.35", true},    {"14.074", "14.", true},    {"14.074", "1.4E1", true},
      {"14.074", "14.3501", false}, {"14.35", "14.3500", true}, {"14.0", "13.9999", false},
      {"7.3", "7.30", true},        {"0.1357", ".1378", true},  {"5.06", "5.0599", false},
      {"14.074", "14.07x", false},  {"14.07x", "14.07x", true}, {"14.07x", "14.07X", false},
      {"144", "148.", true},        {"54", "54.0001", false},   {"", "", true},
      {"", "14.074", false},        {"0x1C", "28.0", true},     {"-14", "14", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.logged) + " beside " + c.asked);
    ContactIndex index;
    auto contact = [](const char* mhz) {
      return testing::AsRecord(RecordBytes("W1AW", "", "03-05-1994", "12:00:00", mhz, "CW"));
    };
    index.Add(contact(c.logged), 1);
    EXPECT_EQ(index.Find(contact(c.asked)).has_value(), c.same);
  }
}

// The 25 equal W1AW records give one contact and 24 duplicates. The 25 K2XY records have no date;
// they start a minute apart, and the total of 24 shows that none is matched with its neighbour.
// Each brings a field name of its own, which makes 25 entries for the second list.
TEST(Import, EachListOfTheReportStopsAfterTwentyLines) {
  std::string text;
  for (int i = 0; i < 25; ++i) text += "<CALL:4>W1AW<QSO_DATE:8>19940305<TIME_ON:4>1200<EOR>";
  for (int i = 0; i < 25; ++i)
    text += "<CALL:4>K2XY<TIME_ON:4>12" + std::to_string(10 + i) + "<APP_X_" + std::to_string(100 + i) +
            ":1>x<EOR>";
  const ImportPlan plan = PlanImport(ConvertFile(ParseAdi(text), Zone::Utc), {}, false);
  EXPECT_EQ(plan.duplicate_count, 24);
  EXPECT_EQ(plan.duplicates.size(), kReportLines);
  const std::string summary = PlanSummary(plan);
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = summary.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(summary.substr(at, end - at));
  ASSERT_EQ(lines.size(), 1 + 20 + 1 + 1 + 20 + 1u) << summary;
  EXPECT_EQ(lines[21], "  and 4 more") << summary;
  EXPECT_EQ(lines[23], "  APP_X_100                 1") << summary;
  EXPECT_EQ(lines[43], "  and 5 more fields, 5 values") << summary;
}

}  // namespace
}  // namespace duv

namespace duv {
namespace {

TEST(Import, ALongCallsignIsCutOnlyOfAnOperatingMarkAndEachIsNamed) {
  struct Case {
    const char* call;
    const char* kept;  // nullptr: refused
  };
  // DL2NWK/P fits and stays whole. W1ABCDEFGH/P/QRP loses both marks to reach 10 characters.
  // TF/DL2NWK would fit with 9, but /MM is not a mark that may go, so the call is refused;
  // VP2V/W1ABCD/P is still 11 without its /P and is refused too.
  const Case cases[] = {
      {"W1ABCDEFG/QRP", "W1ABCDEFG"},     {"kh6abcdef/m", "KH6ABCDEF"}, {"VP2V/W1ABC/P", "VP2V/W1ABC"},
      {"W1ABCDEFGH/P/QRP", "W1ABCDEFGH"}, {"DL2NWK/P", "DL2NWK/P"},     {"VP2V/W1ABCD", nullptr},
      {"TF/DL2NWK/MM", nullptr},          {"4U2STAYHOME", nullptr},     {"VP2V/W1ABCD/P", nullptr},
  };
  std::string text;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    std::string why;
    const auto kept = CallToFit(c.call, why);
    EXPECT_EQ(kept.has_value(), c.kept != nullptr) << why;
    if (c.kept) {
      EXPECT_EQ(*kept, c.kept);
    } else {
      EXPECT_EQ(why, std::string("the callsign ") + c.call +
                         " is longer than the log's 10 characters, and cut it would be another station");
    }
    // The length comes from the text, since a wrong one would upset the reading of what follows.
    // All nine contacts share one date and time and differ in callsign, so none is a duplicate.
    text += "<CALL:" + std::to_string(std::strlen(c.call)) + ">" + c.call +
            "<QSO_DATE:8>20270103<TIME_ON:4>1830<EOR>";
  }
  // The import takes the others and names each cut and each left out.
  const ConvertedFile file = ConvertFile(ParseAdi(text), Zone::Utc);
  ASSERT_TRUE(file.problems.empty());
  const ImportPlan plan = PlanImport(file, {}, false);
  EXPECT_EQ(plan.taken, 5);
  EXPECT_EQ(plan.refused_count, 4);
  EXPECT_EQ(plan.calls_cut_count, 4);
  const std::string summary = PlanSummary(plan);
  EXPECT_NE(summary.find("Not added, the log has no place for them:\n  record 6: the callsign VP2V/W1ABCD is "
                         "longer than the log's 10 characters, and cut it would be another station\n"),
            std::string::npos)
      << summary;
  EXPECT_NE(summary.find("  record 2: KH6ABCDEF/M kept as KH6ABCDEF\n"), std::string::npos) << summary;
  EXPECT_EQ(summary.find("CALL "), std::string::npos) << "not counted again as a value cut: " << summary;
}

}  // namespace
}  // namespace duv
