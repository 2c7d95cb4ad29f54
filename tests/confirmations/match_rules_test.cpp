// The match rules as one table: each row a log and one confirmation, and what the rules make of them.
#include "confirmations/match_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adif/adif_test_kit.h"
#include "adif/import_plan.h"
#include "confirmations/confirmation_fixtures.h"

namespace duv {
namespace {

using testing::Adi;
using testing::RecordBytes;

// A confirmation as another logger writes one: QSL_RCVD Y and whatever the row gives.
std::string Qsl(const char* call, const char* date, const char* time, const char* band, const char* mode,
                const std::string& more = "") {
  // CALL, QSO_DATE and TIME_ON are written for each row. The record is left open: the loop in the
  // test appends QSL_RCVD and the end-of-record tag, so a row can still add fields through the
  // last argument.
  std::string fields = Adi("CALL", call) + Adi("QSO_DATE", date) + Adi("TIME_ON", time);
  // An empty band leaves the field out instead of writing a BAND of length zero. The rows with
  // FREQ alone, and those with neither BAND nor FREQ, depend on this.
  if (*band != '\0') fields += Adi("BAND", band);
  if (*mode != '\0') fields += Adi("MODE", mode);
  // The extra fields come already encoded by Adi, such as the SUBMODE that makes MFSK mean FT4, or
  // the APP_LoTW_MODEGROUP that places the mode DATA in a group.
  return fields + more;
}

// The log's contacts: W1AW on 20 m FT8 at 09:30:00 UTC on 2 January 2023, unless the row says otherwise.
std::string Contact(const char* mhz = "14.074", const char* mode = "FT8", const char* time = "09:30:00",
                    const char* date = "01-02-2023", const char* call = "W1AW") {
  // The log writes its dates month first while the confirmation writes them year first, so
  // "01-02-2023" here and "20230102" in Qsl are the same day, and "11-05-2023" is 5 November. The
  // parameters run from the one rows change most to the one they change least, not in the order
  // RecordBytes takes them.
  return RecordBytes(call, "FN31", date, time, mhz, mode, "");
}

// The defaults let a row stop early: one that ends at K::Unmatched also expects no records,
// nothing loose and no choice by time. The members are filled by position, so a row that sets zone
// or tz must first give records and loose, even as empty braces.
struct Row {
  const char* what;
  std::vector<std::string> log;
  std::string confirmation;
  MatchResult::Kind kind;
  // Record numbers count from 1 in the order of the row's log. A match names one record; an
  // ambiguous result names the candidates that stayed level, lowest number first.
  std::vector<long long> records = {};
  // The rules that held only loosely: "band" when the contact has no MHz to compare, "mode" when
  // the two modes differ but share a group, as FT8 and RTTY do. An empty list means the match was
  // exact on both.
  std::vector<std::string_view> loose = {};
  // How the log's own times are to be read. The confirmation's times are UTC whatever this says,
  // so 04:30 in a New York January log meets 0930 only under Zone::Local.
  Zone zone = Zone::Utc;
  // The time zone the row runs under. It matters to Zone::Local alone: one row pairs New York with
  // Zone::Utc to show that the log's times are then taken as written, five hours off.
  const char* tz = "UTC0";
  bool by_time = false;  // chosen among several by its time alone
};

// Callsign, time, band and mode group first decide who is a candidate; the rows with several
// contacts then fix the order of preference. A known band comes before an exact mode, an exact
// mode before an exact time, and whatever is still level is Ambiguous. For example, RTTY at
// 09:30:00 loses to FT8 at 09:40:00 for an FT8 confirmation at 09:30:00, though the RTTY contact
// has the very time.
TEST(MatchRules, TheTable) {
  using K = MatchResult::Kind;
  // New York's clocks went back on 5 November 2023, so 01:30 that day happened twice, at 05:30 and
  // at 06:30 UTC. Either reading may match; 07:30 is an hour past the later one and does not.
  const char* ny = testing::kNewYork;
  // The rows sit on both sides of each limit. The window includes its end: 10:00:00 is 30 minutes
  // from 09:30:00 and matches, 10:01:00 does not. Band edges belong to the band, as 14.000 and
  // 14.35 show. A missing MHz is unknown and may match loosely, while 13.9 is known to be on no
  // band and never does. The log's callsign holds ten characters, so VP2V/W1ABC can stand for the
  // eleven of VP2V/W1ABCD, but the nine of VP2V/W1AB cannot stand for a call of ten.
  const Row rows[] = {
      {"all four hold", {Contact()}, Qsl("W1AW", "20230102", "093000", "20M", "FT8"), K::Matched, {1}},
      // callsign
      {"the file's callsign in lower case",
       {Contact()},
       Qsl("w1aw", "20230102", "093000", "20m", "FT8"),
       K::Matched,
       {1}},
      {"the log's callsign in lower case",
       {Contact("14.074", "FT8", "09:30:00", "01-02-2023", "w1aw")},
       Qsl("W1AW", "20230102", "093000", "20M", "FT8"),
       K::Matched,
       {1}},
      {"a portable form is another callsign",
       {Contact()},
       Qsl("W1AW/P", "20230102", "093000", "20M", "FT8"),
       K::Unmatched},
      {"a prefix form is another callsign",
       {Contact()},
       Qsl("VE/W1AW", "20230102", "093000", "20M", "FT8"),
       K::Unmatched},
      // time
      {"29 minutes later", {Contact()}, Qsl("W1AW", "20230102", "095900", "20M", "FT8"), K::Matched, {1}},
      {"30 minutes later", {Contact()}, Qsl("W1AW", "20230102", "100000", "20M", "FT8"), K::Matched, {1}},
      {"31 minutes later", {Contact()}, Qsl("W1AW", "20230102", "100100", "20M", "FT8"), K::Unmatched},
      {"29 minutes earlier, to the minute",
       {Contact()},
       Qsl("W1AW", "20230102", "0901", "20M", "FT8"),
       K::Matched,
       {1}},
      {"31 minutes earlier", {Contact()}, Qsl("W1AW", "20230102", "085900", "20M", "FT8"), K::Unmatched},
      {"after midnight, the log before it",
       {Contact("14.074", "FT8", "23:50:00")},
       Qsl("W1AW", "20230103", "001000", "20M", "FT8"),
       K::Matched,
       {1}},
      {"the same time a day off", {Contact()}, Qsl("W1AW", "20230103", "093000", "20M", "FT8"), K::Unmatched},
      {"a log kept in New York time",
       {Contact("14.074", "FT8", "04:30:00")},
       Qsl("W1AW", "20230102", "093000", "20M", "FT8"),
       K::Matched,
       {1},
       {},
       Zone::Local,
       ny},
      {"the same log read as UTC is five hours off",
       {Contact("14.074", "FT8", "04:30:00")},
       Qsl("W1AW", "20230102", "093000", "20M", "FT8"),
       K::Unmatched,
       {},
       {},
       Zone::Utc,
       ny},
      {"the repeated hour, read in summer time",
       {Contact("14.074", "FT8", "01:30:00", "11-05-2023")},
       Qsl("W1AW", "20231105", "053000", "20M", "FT8"),
       K::Matched,
       {1},
       {},
       Zone::Local,
       ny},
      {"the repeated hour, read in winter time",
       {Contact("14.074", "FT8", "01:30:00", "11-05-2023")},
       Qsl("W1AW", "20231105", "063000", "20M", "FT8"),
       K::Matched,
       {1},
       {},
       Zone::Local,
       ny},
      {"an hour outside both readings",
       {Contact("14.074", "FT8", "01:30:00", "11-05-2023")},
       Qsl("W1AW", "20231105", "073000", "20M", "FT8"),
       K::Unmatched,
       {},
       {},
       Zone::Local,
       ny},
      {"a contact whose time cannot be read",
       {Contact("14.074", "FT8", "late")},
       Qsl("W1AW", "20230102", "093000", "20M", "FT8"),
       K::Unmatched},
      // band
      {"another band", {Contact()}, Qsl("W1AW", "20230102", "093000", "40M", "FT8"), K::Unmatched},
      {"the top edge of 20 m",
       {Contact("14.35")},
       Qsl("W1AW", "20230102", "093000", "20M", "FT8"),
       K::Matched,
       {1}},
      {"the top edge of 40 m is not 20 m",
       {Contact("7.3")},
       Qsl("W1AW", "20230102", "093000", "20M", "FT8"),
       K::Unmatched},
      {"FREQ alone, at the bottom edge of 20 m",
       {Contact()},
       Qsl("W1AW", "20230102", "093000", "", "FT8", Adi("FREQ", "14.000")),
       K::Matched,
       {1}},
      {"FREQ on another band",
       {Contact()},
       Qsl("W1AW", "20230102", "093000", "", "FT8", Adi("FREQ", "7.074")),
       K::Unmatched},
      {"no MHz, the one candidate",
       {Contact("")},
       Qsl("W1AW", "20230102", "093000", "20M", "FT8"),
       K::Matched,
       {1},
       {"band"}},
      {"no MHz gives way to a contact on the band",
       {Contact(""), Contact("14.074", "FT8", "09:31:00")},
       Qsl("W1AW", "20230102", "093000", "20M", "FT8"),
       K::Matched,
       {2}},
      {"no MHz is the one candidate when the other is on another band",
       {Contact(""), Contact("7.074")},
       Qsl("W1AW", "20230102", "093000", "20M", "FT8"),
       K::Matched,
       {1},
       {"band"}},
      {"an MHz outside every band is on none",
       {Contact("13.9")},
       Qsl("W1AW", "20230102", "093000", "20M", "FT8"),
       K::Unmatched},
      {"an MHz outside every band puts out nothing: the contact on the band matches",
       {Contact("13.9"), Contact("14.074", "FT8", "09:35:00")},
       Qsl("W1AW", "20230102", "093000", "20M", "FT8"),
       K::Matched,
       {2}},
      {"a confirmation with neither BAND nor FREQ",
       {Contact()},
       Qsl("W1AW", "20230102", "093000", "", "FT8"),
       K::Unmatched},
      {"a confirmation with neither BAND nor FREQ, a contact with no MHz",
       {Contact("")},
       Qsl("W1AW", "20230102", "093000", "", "FT8"),
       K::Unmatched},
      {"a confirmation whose FREQ is on no band",
       {Contact()},
       Qsl("W1AW", "20230102", "093000", "", "FT8", Adi("FREQ", "13.9")),
       K::Unmatched},
      {"two with no MHz",
       {Contact(""), Contact("")},
       Qsl("W1AW", "20230102", "093000", "20M", "FT8"),
       K::Ambiguous,
       {1, 2}},
      // mode
      {"USB is SSB",
       {Contact("14.2", "USB")},
       Qsl("W1AW", "20230102", "093000", "20M", "SSB"),
       K::Matched,
       {1}},
      {"FT4 under MFSK",
       {Contact("14.08", "FT4")},
       Qsl("W1AW", "20230102", "093000", "20M", "MFSK", Adi("SUBMODE", "FT4")),
       K::Matched,
       {1}},
      {"FT8 against RTTY: the same group only",
       {Contact("14.08", "FT8")},
       Qsl("W1AW", "20230102", "093000", "20M", "RTTY"),
       K::Matched,
       {1},
       {"mode"}},
      {"the group as the confirmation gives it",
       {Contact("14.08", "RTTY")},
       Qsl("W1AW", "20230102", "093000", "20M", "DATA", Adi("APP_LoTW_MODEGROUP", "DATA")),
       K::Matched,
       {1},
       {"mode"}},
      {"USB against AM: both phone",
       {Contact("14.2", "USB")},
       Qsl("W1AW", "20230102", "093000", "20M", "AM"),
       K::Matched,
       {1},
       {"mode"}},
      {"CW against SSB",
       {Contact("14.02", "CW")},
       Qsl("W1AW", "20230102", "093000", "20M", "SSB"),
       K::Unmatched},
      {"SSTV is an image, not data",
       {Contact("14.23", "SSTV")},
       Qsl("W1AW", "20230102", "093000", "20M", "FT8"),
       K::Unmatched},
      {"the exact mode preferred to the group",
       {Contact("14.08", "RTTY"), Contact("14.074", "FT8", "09:35:00")},
       Qsl("W1AW", "20230102", "093000", "20M", "FT8"),
       K::Matched,
       {2}},
      {"a contact with no mode",
       {Contact("14.074", "")},
       Qsl("W1AW", "20230102", "093000", "20M", "FT8"),
       K::Unmatched},
      {"a mode the table does not know, written alike",
       {Contact("14.074", "JS8X")},
       Qsl("W1AW", "20230102", "093000", "20M", "JS8X"),
       K::Matched,
       {1}},
      {"a known band outweighs an exact mode",
       {Contact("", "FT8"), Contact("14.08", "RTTY")},
       Qsl("W1AW", "20230102", "093000", "20M", "FT8"),
       K::Matched,
       {2},
       {"mode"}},
      // more than one
      {"two candidates alike",
       {Contact(), Contact("14.074", "FT8", "09:40:00")},
       Qsl("W1AW", "20230102", "093500", "20M", "FT8"),
       K::Ambiguous,
       {1, 2}},
      // the time breaks a tie
      {"two alike, the confirmation at one's time to the second",
       {Contact(), Contact("14.074", "FT8", "09:40:00")},
       Qsl("W1AW", "20230102", "094000", "20M", "FT8"),
       K::Matched,
       {2},
       {},
       Zone::Utc,
       "UTC0",
       true},
      {"the confirmation without seconds: to the minute",
       {Contact("14.074", "FT8", "09:30:20"), Contact("14.074", "FT8", "09:40:50")},
       Qsl("W1AW", "20230102", "0940", "20M", "FT8"),
       K::Matched,
       {2},
       {},
       Zone::Utc,
       "UTC0",
       true},
      {"the log without seconds: to the minute",
       {Contact("14.074", "FT8", "09:30"), Contact("14.074", "FT8", "09:40")},
       Qsl("W1AW", "20230102", "094012", "20M", "FT8"),
       K::Matched,
       {2},
       {},
       Zone::Utc,
       "UTC0",
       true},
      {"both with seconds, the minute alone is not the time",
       {Contact("14.074", "FT8", "09:30:20"), Contact("14.074", "FT8", "09:40:50")},
       Qsl("W1AW", "20230102", "094000", "20M", "FT8"),
       K::Ambiguous,
       {1, 2}},
      {"two at the confirmation's time",
       {Contact(), Contact()},
       Qsl("W1AW", "20230102", "093000", "20M", "FT8"),
       K::Ambiguous,
       {1, 2}},
      {"the exact mode before the exact time",
       {Contact("14.08", "RTTY"), Contact("14.074", "FT8", "09:40:00")},
       Qsl("W1AW", "20230102", "093000", "20M", "FT8"),
       K::Matched,
       {2}},
      {"the repeated hour: the contact whose second reading is the time",
       {Contact("14.074", "FT8", "01:30:00", "11-05-2023"),
        Contact("14.074", "FT8", "01:50:00", "11-05-2023")},
       Qsl("W1AW", "20231105", "063000", "20M", "FT8"),
       K::Matched,
       {1},
       {},
       Zone::Local,
       ny,
       true},
      // callsigns the log had to cut
      {"a call of 11, the log holding its first 10",
       {Contact("14.074", "FT8", "09:30:00", "01-02-2023", "VP2V/W1ABC")},
       Qsl("VP2V/W1ABCD", "20230102", "093000", "20M", "FT8"),
       K::Matched,
       {1}},
      {"a cut call still holds to the other rules",
       {Contact("7.074", "FT8", "09:30:00", "01-02-2023", "VP2V/W1ABC")},
       Qsl("VP2V/W1ABCD", "20230102", "093000", "20M", "FT8"),
       K::Unmatched},
      {"a call of 10 is whole: its first 9 are another call",
       {Contact("14.074", "FT8", "09:30:00", "01-02-2023", "VP2V/W1AB")},
       Qsl("VP2V/W1ABC", "20230102", "093000", "20M", "FT8"),
       K::Unmatched},
      {"two contacts, one within the window",
       {Contact(), Contact("14.074", "FT8", "10:40:00")},
       Qsl("W1AW", "20230102", "103500", "20M", "FT8"),
       K::Matched,
       {2}},
  };
  // A failed ASSERT leaves the whole test, so the rows after it do not run; a failed EXPECT lets
  // the table go on.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Set before the contacts are read, since that is where a Zone::Local row turns its times into
    // UTC. The object lives for one pass, so each row brings its own zone.
    testing::ZoneForTest zone(row.tz);
    // The text goes through the same parser and reader as a confirmation file, so a row tests what
    // those make of the fields and not a hand-built Confirmation.
    const ConfirmationFile file =
        ReadConfirmations(ParseAdi(row.confirmation + Adi("QSL_RCVD", "Y") + "<EOR>"));
    // These three checks keep an Unmatched row honest: without them a confirmation that was never
    // read could pass for one that matched nothing. The problem texts are evaluated only on
    // failure, when stop and front() have something to give.
    ASSERT_FALSE(file.stop) << ProblemText(*file.stop);
    ASSERT_TRUE(file.unreadable.empty()) << ProblemText(file.unreadable.front().problem);
    // Also guards the index 0 used below.
    ASSERT_EQ(file.confirmations.size(), 1u);
    std::vector<LogContact> contacts;
    // Index 0 becomes record 1, the numbering the rows' records use.
    for (std::size_t i = 0; i < row.log.size(); ++i)
      contacts.push_back(
          ReadLogContact(testing::AsRecord(row.log[i]), static_cast<long long>(i) + 1, row.zone));
    // The contacts are handed over together because a verdict depends on the others: a contact
    // with no MHz matches when alone, but gives way to one at 14.074.
    const MatchResult result = MatchConfirmation(file.confirmations[0], contacts);
    EXPECT_EQ(result.kind, row.kind);
    // The comparison is by order too, so {2, 1} would not pass for {1, 2}.
    EXPECT_EQ(result.records, row.records);
    EXPECT_EQ(result.loose, row.loose);
    // Checked on each row, so a contact preferred for its band or mode must not claim to have been
    // chosen by its time.
    EXPECT_EQ(result.by_exact_time, row.by_time);
  }
}

}  // namespace
}  // namespace duv
