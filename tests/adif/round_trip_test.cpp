// A log exported and imported into an empty log: what fits comes back byte for byte, and the table
// of what cannot, with the reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adif/import_plan.h"
#include "adif/log_export.h"
#include "adif_test_kit.h"

namespace duv {
namespace {

using testing::AsBytes;
using testing::AsRecord;
using testing::RecordBytes;

// Takes stored bytes to records, ADIF text, converted contacts and an import plan, then back to
// bytes. The same zone serves both directions, so a local time goes out as UTC and has to return
// to the same clock reading.
std::vector<std::string> RoundTrip(const std::vector<std::string>& log, Zone zone) {
  std::vector<ContactRecord> records;
  for (const std::string& bytes : log) records.push_back(AsRecord(bytes));
  const LogExport exported = ExportLog(records, zone, {"9.9.9", 0});
  const ConvertedFile file = ConvertFile(ParseAdi(exported.text), zone);
  // An expectation, because an ASSERT needs a function that returns void. The exported text is
  // printed with the problem, so the field at fault can be seen.
  EXPECT_TRUE(file.problems.empty()) << ProblemText(file.problems.front()) << "\n" << exported.text;
  // The lossy rows below share callsigns, dates and times on purpose.
  const ImportPlan plan = PlanImport(file, {}, true);
  // The plan's order is kept, as the callers compare by position with the log they passed in.
  std::vector<std::string> back;
  for (const ContactRecord& r : plan.contacts) back.push_back(AsBytes(r));
  return back;
}

// Equality here is byte for byte, so padding, case and number format have to survive as well as
// the values.
TEST(RoundTrip, ContactsWhoseFieldsFitComeBackUnchanged) {
  // The zone makes the local pass a real conversion: 22:00 on 12-31-1999 is 03:00 UTC on the first
  // day of 2000, and has to come back to the old year.
  testing::ZoneForTest zone(testing::kNewYork);
  // The rows reach for edges: a leap day, midnight, a summer evening that is already the next day
  // in UTC, and 01:30 on 11-07-2021, an hour New York had twice. The PY2XYZ row has empty grid,
  // MHz and mode, which must come back empty and not filled in.
  const std::vector<std::string> log = {
      RecordBytes("W1AW", "FN31", "03-05-1994", "23:30:07", "14.070", "CW", "Y"),
      RecordBytes("K2XYZ", "FN20", "12-31-1999", "22:00:00", "7.074", "FT4", "N"),
      RecordBytes("VE3ABC/P", "EN93", "07-04-2021", "20:15:00", "144.174", "USB", "Y"),
      RecordBytes("JA1AA", "PM", "01-01-2000", "08:00:00", "3.5", "PSK3", "Y"),
      RecordBytes("DL1ABC", "JO62", "02-29-2024", "00:00:00", "1296.12", "DSTA", "Y"),
      RecordBytes("EA8XX", "IL18", "06-01-2020", "10:00:00", "28.074", "SSB", "N"),
      RecordBytes("VK2ABC/MM1", "QF56", "11-07-2021", "01:30:00", "10368.1", "RTTY", "Y"),
      RecordBytes("PY2XYZ", "", "01-15-2022", "12:00:00", "", "", "N"),
      // Every mark comes back, whether or not ADIF has a field of its meaning.
      RecordBytes("W1AW", "FN31", "03-05-1994", "12:00:00", "14.070", "CW", ""),
      RecordBytes("W1AW", "FN31", "03-05-1994", "12:01:00", "14.070", "CW", "L"),
      RecordBytes("W1AW", "FN31", "03-05-1994", "12:02:00", "14.070", "CW", "E"),
      RecordBytes("W1AW", "FN31", "03-05-1994", "12:03:00", "14.070", "CW", "V"),
      RecordBytes("W1AW", "FN31", "03-05-1994", "12:04:00", "14.070", "CW", "X"),
  };
  // The same stored times are read first as New York time and then as UTC, so both paths through
  // the export are held to the same result.
  for (Zone z : {Zone::Local, Zone::Utc}) {
    SCOPED_TRACE(z == Zone::Local ? "local" : "utc");
    EXPECT_EQ(RoundTrip(log, z), log);
  }
}

// Each row changes just what its reason names and leaves the other fields able to survive, so a
// difference elsewhere in the record also fails.
TEST(RoundTrip, TheFieldsThatCannotSurviveAndWhy) {
  testing::ZoneForTest zone(testing::kNewYork);
  struct Loss {
    std::string stored;
    std::string comes_back;
    const char* why;
  };
  auto contact = [](const char* call, const char* grid, const char* date, const char* time, const char* mhz,
                    const char* mode,
                    const char* mark) { return RecordBytes(call, grid, date, time, mhz, mode, mark); };
  // The skipped hour, traced: on 14 March 2021 New York's clocks went from 02:00 to 03:00. Read at
  // the winter offset of five hours, 02:30 is 07:30 UTC, and that instant is 03:30 in summer time.
  const Loss losses[] = {
      {contact("W1AW", "FN31P", "03-05-1994", "12:00:00", "14.070", "CW", "Y"),
       contact("W1AW", "FN31", "03-05-1994", "12:00:00", "14.070", "CW", "Y"),
       "five grid characters are a six-character locator cut short; ADIF takes its first four"},
      {contact("W1AW", "FN3", "03-05-1994", "12:00:00", "14.070", "CW", "Y"),
       contact("W1AW", "", "03-05-1994", "12:00:00", "14.070", "CW", "Y"), "no locator, so no GRIDSQUARE"},
      {contact("w1aw", "fn31", "03-05-1994", "12:00:00", "14.070", "ssb", "Y"),
       contact("W1AW", "FN31", "03-05-1994", "12:00:00", "14.070", "SSB", "Y"),
       "an import stores upper case, as the new-contact form does"},
      {contact(" W1AW", " FN31", "03-05-1994", "12:00:00", " 14.07", " CW", "Y"),
       contact("W1AW", "FN31", "03-05-1994", "12:00:00", "14.07", "CW", "Y"),
       "blanks around a value are not exported"},
      {contact("W1AW", "FN31", "3-5-1994", "9:05", "14.070", "CW", "Y"),
       contact("W1AW", "FN31", "03-05-1994", "09:05:00", "14.070", "CW", "Y"),
       "dates and times come back in the form's own mm-dd-yyyy and hh:mm:ss"},
      {contact("W1AW", "FN31", "13-01-2020", "12:00:00", "14.070", "CW", "Y"),
       contact("W1AW", "FN31", "", "", "14.070", "CW", "Y"),
       "no date, so no QSO_DATE, and a local time cannot be turned into UTC without it"},
      {contact("W1AW", "FN31", "03-14-2021", "02:30:00", "14.070", "CW", "Y"),
       contact("W1AW", "FN31", "03-14-2021", "03:30:00", "14.070", "CW", "Y"),
       "a local time the clocks skipped comes back as the summer time it stands for"},
      {contact("W1AW", "FN31", "03-05-1994", "12:00:00", "14,070", "CW", "Y"),
       contact("W1AW", "FN31", "03-05-1994", "12:00:00", "", "CW", "Y"), "no number, so no FREQ"},
      {contact("W1AW", "FN31", "03-05-1994", "12:00:00", "14.070", "PSK6", "Y"),
       contact("W1AW", "FN31", "03-05-1994", "12:00:00", "14.070", "PSK", "Y"),
       "PSK6 begins several PSK submodes: exported as MODE PSK alone"},
      {contact("W1AW", "FN31", "03-05-1994", "12:00:00", "14.070", "XYZ", "Y"),
       contact("W1AW", "FN31", "03-05-1994", "12:00:00", "14.070", "", "Y"), "no ADIF mode, so no MODE"},
      {contact("W1AW", "FN31", "03-05-1994", "12:00:00", "14.070", "CW", "y"),
       contact("W1AW", "FN31", "03-05-1994", "12:00:00", "14.070", "CW", "Y"),
       "a lower-case y is a confirmation"},
  };
  // All the rows travel as one log, so the results line up with the table by index.
  std::vector<std::string> log;
  for (const Loss& loss : losses) log.push_back(loss.stored);
  // Local time is needed here: the row with month 13 loses its time only because UTC cannot be
  // worked out without a date, and the skipped hour exists only in a zone that changes its clocks.
  const std::vector<std::string> back = RoundTrip(log, Zone::Local);
  // A contact dropped or added would shift each later comparison, or run past the end of back.
  ASSERT_EQ(back.size(), log.size());
  for (std::size_t i = 0; i < log.size(); ++i) {
    EXPECT_EQ(back[i], losses[i].comes_back) << losses[i].why;
    // Guards the table itself: a row whose stored form comes back unchanged no longer shows a loss
    // and belongs in the test above.
    EXPECT_NE(back[i], losses[i].stored) << "row " << i + 1 << " is meant to show a loss";
  }
}

TEST(RoundTrip, AContactWhoseCallsignCannotBeWrittenIsLeftOutWholeSoTheExportImports) {
  // The literal with byte 0x82 is split in two because a hex escape takes in every hex digit after
  // it, and A, B and C are hex digits. The two records that cannot be written stand between two
  // that can.
  const std::vector<ContactRecord> log = {AsRecord(RecordBytes("W1AW", "", "03-05-1994", "12:00:00")),
                                          AsRecord(RecordBytes("K\x82"
                                                               "ABC",
                                                               "", "03-05-1994", "12:00:00")),
                                          AsRecord(RecordBytes("", "FN31", "03-05-1994", "12:00:00")),
                                          AsRecord(RecordBytes("K2XYZ", "", "03-05-1994", "12:00:00"))};
  const LogExport exported = ExportLog(log, Zone::Utc, {"9.9.9", 0});
  EXPECT_EQ(exported.contacts, 2);
  EXPECT_EQ(exported.records_left_out, 2);
  ASSERT_EQ(exported.left_out.size(), 2u);
  // Numbered by place in the log, from 1, and not by place in the export.
  EXPECT_EQ(exported.left_out[0].record, 2);
  EXPECT_EQ(exported.left_out[1].record, 3);
  EXPECT_NE(
      LeftOutReport(exported).find("record 2, CALL: holds byte 0x82, outside ASCII 32 to 126; the whole "
                                   "record was left out"),
      std::string::npos)
      << LeftOutReport(exported);
  // The export is read back to show that leaving out a whole record does not damage its
  // neighbours.
  const ConvertedFile file = ConvertFile(ParseAdi(exported.text), Zone::Utc);
  EXPECT_TRUE(file.problems.empty()) << ProblemText(file.problems.front());
  ASSERT_EQ(file.contacts.size(), 2u);
  // The fourth record of the log is the second contact of the file, so what follows the gap
  // arrives whole.
  EXPECT_EQ(testing::AsBytes(file.contacts[1].record), RecordBytes("K2XYZ", "", "03-05-1994", "12:00:00"));
}

}  // namespace
}  // namespace duv
