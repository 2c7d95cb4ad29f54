// The export against hand-written .adi files: every field of every record, the lengths, the zone.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "adif/adi_parser.h"
#include "adif/log_export.h"
#include "adif_test_kit.h"

namespace duv {
namespace {

using testing::AsRecord;
using testing::Fixture;
using testing::RecordBytes;

// A fixed version and time, so the exported header can be compared with the fixtures whatever the
// build or the clock.
const AdiHeader kHeader{"9.9.9", testing::UtcTime(2024, 1, 2, 3, 4, 5)};

// Field by field first, so a difference is named; then byte for byte.
void ExpectSameAdi(const std::string& written, const std::string& expected) {
  // Both texts go through the same parser, so a fixture with a mistake in it is reported as such
  // and not as a fault of the export.
  const AdiDocument got = ParseAdi(written), want = ParseAdi(expected);
  // The message is evaluated only on failure, so front() is never called on an empty list. A
  // failed ASSERT leaves this helper, not the test that called it.
  ASSERT_TRUE(got.problems.empty()) << got.problems.front().message << "\n" << written;
  ASSERT_TRUE(want.problems.empty()) << "the fixture: " << want.problems.front().message;
  // The loop below indexes both lists by the fixture's size, so the sizes must agree first.
  ASSERT_EQ(got.header.size(), want.header.size());
  for (std::size_t i = 0; i < want.header.size(); ++i) {
    EXPECT_EQ(got.header[i].name, want.header[i].name);
    EXPECT_EQ(got.header[i].value, want.header[i].value) << want.header[i].name;
  }
  ASSERT_EQ(got.records.size(), want.records.size()) << written;
  for (std::size_t r = 0; r < want.records.size(); ++r) {
    SCOPED_TRACE("record " + std::to_string(r + 1));
    const auto& g = got.records[r].fields;
    const auto& w = want.records[r].fields;
    // Runs to the longer of the two lists, so a missing or extra field shows as "(none)" beside
    // its counterpart.
    for (std::size_t f = 0; f < std::max(g.size(), w.size()); ++f) {
      const std::string gf = f < g.size() ? g[f].name + "=" + g[f].value : "(none)";
      const std::string wf = f < w.size() ? w[f].name + "=" + w[f].value : "(none)";
      EXPECT_EQ(gf, wf) << "field " << f + 1;
    }
  }
  // Catches what parsing hides, such as spacing and line ends between the fields.
  EXPECT_EQ(written, expected);
}

TEST(Export, LocalTimesBecomeUtcAcrossMidnightAndTheYear) {
  testing::ZoneForTest zone(testing::kNewYork);
  // The second contact, 22:00 EST on 31 December 1999, becomes 03:00 on 1 January 2000. The third
  // is in summer time, four hours behind UTC, so 20:15 on 4 July becomes 00:15 on the 5th. Lower
  // case, a two-character grid and an empty mark must not count as faults.
  const std::vector<ContactRecord> log = {
      AsRecord(RecordBytes("W1AW", "FN31", "03-05-1994", "23:30:07", "14.070", "CW", "Y")),
      AsRecord(RecordBytes("K2XYZ", "FN20P", "12-31-1999", "22:00:00", "7.074", "FT4", "N")),
      AsRecord(RecordBytes("VE3ABC", "EN93", "07-04-2021", "20:15:00", "144.174", "USB", "")),
      AsRecord(RecordBytes("g4abc", "io91", "01-15-2022", "12:00:00", "3.573", "ft8", "y")),
      AsRecord(RecordBytes("JA1AA", "PM", "01-01-2000", "08:00:00", "3.5", "PSK3", "Y")),
  };
  const LogExport exported = ExportLog(log, Zone::Local, kHeader);
  ExpectSameAdi(exported.text, Fixture("export_local_new_york.adi"));
  EXPECT_EQ(exported.contacts, 5);
  EXPECT_TRUE(exported.left_out.empty()) << LeftOutReport(exported);
  // The one grid the log holds cut short is written as its square, and named.
  ASSERT_EQ(exported.cut.size(), 1u) << CutReport(exported);
  // Record numbers count from 1, in the log's order.
  EXPECT_EQ(exported.cut[0].record, 2);
  EXPECT_EQ(
      CutReport(exported),
      "  record 2, GRIDSQUARE: \"FN20P\" is a six-character locator the log cut to five; written as its "
      "square FN20\n");
}

// The hour the clocks go back: each local time in it stands for two instants. The contacts around
// it, in the log's order, decide which was meant; where they cannot, the earlier is written and counted.
TEST(Export, TheRepeatedHourIsReadAsTheContactsAroundItSay) {
  struct Case {
    const char* what;
    const char* tz;
    std::vector<std::pair<const char*, const char*>> log;  // date and local time, in the log's order
    std::vector<const char*> utc;                          // QSO_DATE TIME_ON as written
    // How many contacts of the repeated hour were settled by their neighbours, and how many took
    // the earlier reading for want of an answer. In each case the two add up to the contacts in
    // that hour.
    long long decided, earlier;
  };
  // POSIX offsets count westward, so CET-1 is an hour ahead of UTC. At 03:00 on the last Sunday of
  // October the clocks return to 02:00, and 02:00 to 02:59 comes twice.
  const char* berlin = "CET-1CEST,M3.5.0,M10.5.0/3";
  // In the Berlin cases the first pass is two hours ahead of UTC and the second one hour. So 02:50
  // followed by 02:20 can only run forward as 00:50 and then 01:20 UTC: the step back on the clock
  // decides both contacts.
  const Case cases[] = {
      {"Berlin: one station twice at 02:46, on two bands, an hour apart",
       berlin,
       {{"10-29-2023", "01:50:00"},
        {"10-29-2023", "02:46:00"},
        {"10-29-2023", "02:46:00"},
        {"10-29-2023", "03:10:00"}},
       {"20231028 235000", "20231029 004600", "20231029 014600", "20231029 021000"},
       1,
       1},
      {"Berlin: 02:20 after 02:50 is the second pass, 02:50 before it the first",
       berlin,
       {{"10-29-2023", "02:50:00"}, {"10-29-2023", "02:20:00"}},
       {"20231029 005000", "20231029 012000"},
       2,
       0},
      {"Berlin: the contact after it in the second pass, not the first",
       berlin,
       {{"10-29-2023", "02:30:00"}, {"10-29-2023", "02:10:00"}},
       {"20231029 003000", "20231029 011000"},
       2,
       0},
      {"Berlin: alone, nothing decides: the earlier",
       berlin,
       {{"10-29-2023", "02:30:00"}},
       {"20231029 003000"},
       0,
       1},
      {"New York: 01:40 EDT, then 01:10 EST",
       testing::kNewYork,
       {{"11-05-2023", "00:55:00"},
        {"11-05-2023", "01:40:00"},
        {"11-05-2023", "01:10:00"},
        {"11-05-2023", "02:05:00"}},
       {"20231105 045500", "20231105 054000", "20231105 061000", "20231105 070500"},
       2,
       0},
      {"New York: both readings fit between the neighbours: the earlier",
       testing::kNewYork,
       {{"11-05-2023", "00:55:00"}, {"11-05-2023", "01:30:00"}, {"11-05-2023", "03:00:00"}},
       {"20231105 045500", "20231105 053000", "20231105 080000"},
       0,
       1},
      {"New York: two in the hour and nothing around them: both the earlier",
       testing::kNewYork,
       {{"11-05-2023", "01:30:00"}, {"11-05-2023", "01:45:00"}},
       {"20231105 053000", "20231105 054500"},
       0,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set anew for each case and in place before the export, which reads the local times by it.
    testing::ZoneForTest zone(c.tz);
    std::vector<ContactRecord> log;
    // The records differ only in date and time, so nothing else can decide which pass was meant.
    for (const auto& [date, time] : c.log)
      log.push_back(AsRecord(RecordBytes("S59BL", "JN76", date, time, "14.070", "PSK31", "")));
    const LogExport exported = ExportLog(log, Zone::Local, kHeader);
    std::vector<std::string> utc;
    for (const AdiRecord& record : ParseAdi(exported.text).records)
      utc.push_back(record.Find("QSO_DATE")->value + " " + record.Find("TIME_ON")->value);
    // In New York the passes are four and five hours behind UTC: 01:40 then 01:10 gives 05:40 and
    // 06:10. A lone 01:30 between 04:55 and 08:00 UTC could be 05:30 or 06:30, so it gets the
    // earlier.
    EXPECT_EQ(utc, std::vector<std::string>(c.utc.begin(), c.utc.end()));
    EXPECT_EQ(exported.repeated_hour_decided, c.decided);
    EXPECT_EQ(exported.repeated_hour_earlier, c.earlier);
  }
}

TEST(Export, FieldsThatCannotBeWrittenValidlyAreLeftOutAndNamed) {
  testing::ZoneForTest zone(testing::kNewYork);  // must not matter with the log in UTC
  // The second callsign is split into two literals because a hex escape takes every hex digit that
  // follows, and A, B and C are hex digits. In the fourth record 29 February is a real date, as
  // 2020 is a leap year.
  const std::vector<ContactRecord> log = {
      AsRecord(RecordBytes("W1AW", "FN31", "03-05-1994", "23:30:07", "14.070", "CW", "Y")),
      AsRecord(RecordBytes("K\x82"
                           "ABC",
                           "FN42", "06-01-2020", "10:00:00", "28.074", "FT8", "Y")),
      AsRecord(RecordBytes("N0CALL", "FN3", "13-01-2020", "25:00:00", "14,070", "XYZ", "N")),
      AsRecord(RecordBytes("EA8XX", "IL18P", "02-29-2020", "10:00:00", "15.000", "PSK6", "Y")),
      AsRecord(RecordBytes("", "", "01-02-1929", "09:05", "", "", "")),
  };
  const LogExport exported = ExportLog(log, Zone::Utc, kHeader);
  ExpectSameAdi(exported.text, Fixture("export_utc_left_out.adi"));

  std::vector<std::pair<long long, std::string>> left_out;
  for (const LeftOutOfRecord& item : exported.left_out) left_out.emplace_back(item.record, item.field.field);
  // By record, and within it in the order the fields were dealt with. Record 4 keeps its FREQ and
  // loses only the BAND. In record 5 the empty grid, frequency and mode are not named, since only
  // a callsign has to be there, and 09:05 passes as a time without seconds.
  const std::vector<std::pair<long long, std::string>> expected = {
      {2, "CALL"}, {3, "GRIDSQUARE"}, {3, "QSO_DATE"}, {3, "TIME_ON"},  {3, "FREQ"},
      {3, "MODE"}, {4, "BAND"},       {5, "CALL"},     {5, "QSO_DATE"},
  };
  EXPECT_EQ(left_out, expected) << LeftOutReport(exported);
  const std::string report = LeftOutReport(exported);
  // Parts of lines are enough here; the pairs above already fix which fields are named and in what
  // order.
  for (const char* line :
       {"record 2, CALL: holds byte 0x82, outside ASCII 32 to 126",
        "record 3, GRIDSQUARE: \"FN3\" is not a grid locator",
        "record 3, FREQ: \"14,070\" is not a number of MHz", "record 3, MODE: \"XYZ\" is not an ADIF mode",
        "record 4, BAND: no ADIF band holds 15.000 MHz", "record 5, CALL: the callsign is empty",
        "record 5, QSO_DATE: \"01-02-1929\" is not a date"}) {
    EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
  }
}

// The country fields follow from the callsign: the DXCC entity's number and name, the zones and
// continent of the call itself, nothing for a call the table cannot place.
TEST(Export, AddsTheCallsignsCountryWhereTheTableKnowsIt) {
  // A small made-up table. K0 carries its own zones, 4 and 7, in place of the entity's 5 and 8.
  // The starred entry has its own zones and continent, but its number, 291, is Alphaland's.
  // Newland is missing from the second text, so it has no number.
  const CountryTable countries = CountryTable::Parse(
      "Alphaland: 05: 08: NA: 37.60: 91.87: 5.0: K:\n  K,K0(4)[7];\n"
      "Alpha Isle: 06: 09: OC: 1: 2: 3: *KH9:\n  KH9;\n"
      "Newland: 07: 10: SA: 1: 2: 3: ZZ:\n  ZZ;\n",
      "K,Alphaland,291,NA,5,8,1,2,3,K;\n*KH9,Alpha Isle,291,OC,6,9,1,2,3,KH9;\n");
  // KH9AA takes country and number from Alphaland but zones and continent from the starred entry.
  // K1ABC/MM gets nothing although K1ABC alone is known: the ending means a station at sea.
  const struct {
    const char* call;
    std::vector<std::string> fields;  // after the mark's fields
  } cases[] = {
      {"K1ABC", {"DXCC=291", "COUNTRY=Alphaland", "CQZ=5", "ITUZ=8", "CONT=NA"}},
      {"k0abc", {"DXCC=291", "COUNTRY=Alphaland", "CQZ=4", "ITUZ=7", "CONT=NA"}},
      {"KH9AA", {"DXCC=291", "COUNTRY=Alphaland", "CQZ=6", "ITUZ=9", "CONT=OC"}},
      {"ZZ1A", {"COUNTRY=Newland", "CQZ=7", "ITUZ=10", "CONT=SA"}},  // cty.csv gives no number
      {"Q1ABC", {}},
      {"K1ABC/MM", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    // Calls the conversion of a single contact directly, as this is where the country table is
    // handed in.
    const ExportedContact contact =
        ExportContact(AsRecord(RecordBytes(c.call, "FN31", "03-05-1994", "23:30:07", "14.070", "CW", "Y")),
                      Zone::Utc, MarkLetters{}, &countries);
    std::vector<std::string> after;
    bool past = false;
    for (const AdiField& field : contact.fields) {
      if (past) after.push_back(field.name + "=" + field.value);
      // Set after the test above it, so the mark's own field is not collected, only those that
      // follow.
      past = past || field.name == "APP_DUVLOG_MARK";
    }
    EXPECT_EQ(after, c.fields);
    // A call the table cannot place is not reported: the log held no country that could have been
    // lost.
    EXPECT_TRUE(contact.left_out.empty());
  }
}

TEST(Export, TheCutGridsAreCountedAllAndListedAsFarAsTheCap) {
  std::vector<ContactRecord> log;
  for (int i = 0; i < 25; ++i)
    log.push_back(AsRecord(RecordBytes("W1AW", "FN31P", "03-05-1994", "23:30:07", "14.070", "CW", "Y")));
  // A whole four-character grid, which must not be counted as cut.
  log.push_back(AsRecord(RecordBytes("K2XYZ", "FN20", "12-31-1999", "22:00:00", "7.074", "FT4", "N")));
  const LogExport exported = ExportLog(log, Zone::Utc, kHeader);
  EXPECT_EQ(exported.cut_count, 25);
  // The list stops at the cap while cut_count goes on to 25. The report's "and 5 more" is the
  // difference, so the cap is 20.
  ASSERT_EQ(exported.cut.size(), kLeftOutLines);
  // The cut grids are the first 25 records, so the last one listed has the cap itself as its
  // number.
  EXPECT_EQ(exported.cut.back().record, static_cast<long long>(kLeftOutLines));
  EXPECT_TRUE(CutReport(exported).ends_with("  and 5 more\n")) << CutReport(exported);
  // A cut grid is still written as its square, so it is not a field left out.
  EXPECT_EQ(exported.left_out_count, 0);
}

TEST(Export, ALocalDateOrTimeAloneCannotBeTurnedIntoUtc) {
  testing::ZoneForTest zone(testing::kNewYork);
  const std::vector<ContactRecord> log = {
      AsRecord(RecordBytes("W1AW", "", "03-05-1994", "late", "", "", "")),
      AsRecord(RecordBytes("K2XYZ", "", "someday", "23:30:07", "", "", "")),
  };
  // The UTC date depends on the time: 5 March in New York is already 6 March in UTC by 23:30. So
  // one unreadable half takes the other with it.
  const LogExport local = ExportLog(log, Zone::Local, kHeader);
  std::vector<std::string> fields;
  for (const LeftOutOfRecord& item : local.left_out)
    fields.push_back(std::to_string(item.record) + " " + item.field.field);
  // Within each record the unreadable value is named first, then the one that could not be
  // converted without it.
  EXPECT_EQ(fields, (std::vector<std::string>{"1 TIME_ON", "1 QSO_DATE", "2 QSO_DATE", "2 TIME_ON"}));
  // The colon makes this look for the tag with its length, as it would stand in a record.
  EXPECT_EQ(local.text.find("QSO_DATE:"), std::string::npos);
  EXPECT_EQ(local.text.find("TIME_ON:"), std::string::npos);

  // In UTC nothing is shifted, so the good half of each pair is written and only the two
  // unreadable values are left out.
  const LogExport utc = ExportLog(log, Zone::Utc, kHeader);
  EXPECT_NE(utc.text.find("<QSO_DATE:8>19940305 "), std::string::npos) << utc.text;
  EXPECT_NE(utc.text.find("<TIME_ON:6>233007 "), std::string::npos) << utc.text;
  EXPECT_EQ(utc.left_out.size(), 2u);
}

TEST(Export, AFrequencyIsANumberOfMegahertz) {
  // Digits may be missing on either side of the point, or the point altogether, but not all the
  // digits.
  for (const char* ok : {"14.070", "7", "0.475", ".475", "10368.1", "14."}) {
    EXPECT_TRUE(FrequencyMhz(ok).has_value()) << ok;
  }
  // Zero is refused however it is written, and so are a sign, an exponent, a unit, a space and a
  // decimal comma.
  for (const char* bad : {"14,070", "14.0.7", "-14.07", "0", "0.000", "14 070", ".", "", "1e3", "20m"}) {
    EXPECT_FALSE(FrequencyMhz(bad).has_value()) << bad;
  }
  // A missing leading zero must not change the value.
  EXPECT_DOUBLE_EQ(*FrequencyMhz(".475"), 0.475);
}

}  // namespace
}  // namespace duv
