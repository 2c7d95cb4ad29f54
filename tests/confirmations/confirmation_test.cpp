// Confirmations read from the QSL services' files, the marks they set, and the marks as ADIF fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adif/adif_test_kit.h"
#include "adif/import_plan.h"
#include "adif/log_export.h"
#include "confirmations/confirm_plan.h"
#include "confirmations/confirmation_file.h"
#include "confirmations/confirmation_fixtures.h"
#include "logstore/record_fields.h"
#include "settings/mark_letters.h"
#include "station/confirmation_marks.h"

namespace duv {
namespace {

using testing::Adi;
using testing::AsBytes;
using testing::AsRecord;
using testing::RecordBytes;

// Dates need all eight digits and times all six, because LotwRecord slices them by position to
// build its timestamp; EqslRecord cuts this time to 0930. The empty submode makes both builders
// leave SUBMODE out.
const testing::Qsl kW1aw{"W1AW", "20M", "14.07400", "FT8", "", "20230102", "093000"};
const testing::Qsl kK2xyz{"K2XYZ", "40M", "7.03000", "CW", "", "20230102", "100100"};

// Joins call and service in the order the confirmations were read, with a space after each, so the
// expected strings also pin the order and end in a space.
std::string Services(const ConfirmationFile& file) {
  std::string text;
  for (const Confirmation& c : file.confirmations)
    text += c.call + ":" + std::string(ServiceName(c.service)) + " ";
  return text;
}

TEST(ConfirmationFile, WhatEachServicesFileConfirmsIsReadFromTheFileItself) {
  struct Case {
    const char* what;
    std::string text;
    ConfirmationKind kind;
    std::string services;
    // Counts records that were read but confirm nothing. They yield no confirmation and are not
    // listed as unreadable either.
    long not_confirming;
    bool cut_short = false;
  };
  // The same fields mean different things by file kind. QSL_SENT Y via E confirms in an eQSL
  // inbox, where the other station sent it, but not in a logger's export, where it is the last
  // record and counts as not confirming. In the export, card beats LoTW when both say Y, V
  // confirms as Y does, lower case is accepted, and N or R confirms nothing, which gives the count
  // of 2.
  const Case cases[] = {
      {"a LoTW report, one record not confirmed",
       testing::LotwReport({testing::LotwRecord(kW1aw, "DATA"), testing::LotwRecord(kK2xyz, "CW", "N")}),
       ConfirmationKind::LotwReport, "W1AW:LoTW ", 1},
      {"a LoTW report cut short", testing::LotwReport({testing::LotwRecord(kW1aw, "DATA")}, false),
       ConfirmationKind::LotwReport, "W1AW:LoTW ", 0, true},
      {"an eQSL inbox: sent by the other station via E",
       testing::EqslInbox({testing::EqslRecord(kW1aw), testing::EqslRecord(kK2xyz, "B")}),
       ConfirmationKind::EqslInbox, "W1AW:eQSL ", 1},
      {"another logger's export, the strongest of each record's fields",
       testing::LoggerExport({{kW1aw, Adi("QSL_RCVD", "Y") + Adi("LOTW_QSL_RCVD", "Y")},
                              {kK2xyz, Adi("QSL_RCVD", "N") + Adi("LOTW_QSL_RCVD", "V")},
                              {kW1aw, Adi("EQSL_QSL_RCVD", "y")},
                              {kK2xyz, Adi("QSL_RCVD", "R") + Adi("EQSL_QSL_RCVD", "N")},
                              {kW1aw, Adi("QSL_SENT", "Y") + Adi("QSL_SENT_VIA", "E")}}),
       ConfirmationKind::LoggerExport, "W1AW:card K2XYZ:LoTW W1AW:eQSL ", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const AdiDocument doc = ParseAdi(c.text);
    const ConfirmationFile file = ReadConfirmations(doc);
    EXPECT_EQ(file.kind, c.kind);
    // Only the two services' own files count as reports; a logger's export can carry confirmations
    // without being one.
    EXPECT_EQ(IsConfirmationReport(doc), c.kind != ConfirmationKind::LoggerExport);
    EXPECT_EQ(Services(file), c.services);
    EXPECT_EQ(file.not_confirming, c.not_confirming);
    EXPECT_EQ(file.cut_short, c.cut_short);
    // A missing end marker sets cut_short but does not stop the reading, so the records before the
    // cut still count.
    EXPECT_FALSE(file.stop);
    EXPECT_TRUE(file.unreadable.empty());
  }
}

TEST(ConfirmationFile, ARecordThatCannotBeReadIsNamedAndPassedOver) {
  const std::string good = Adi("CALL", "W1AW") + Adi("QSO_DATE", "20230102") + Adi("TIME_ON", "0930");
  // The byte in a problem is where the bad field's tag starts, or where the record starts if the
  // field is missing. Record 1 takes 20 + 15 + 13 + 5 = 53 bytes, so record 2 starts at 53 and its
  // QSO_DATE, after 12 bytes of CALL, at 65. Record 3 has no TIME_ON and is named at its start,
  // 118. Record 4 starts at 168 and its TIME_ON follows 32 bytes later, at 200. Changing any field
  // here moves the offsets after it.
  const ConfirmationFile file = ReadConfirmations(ParseAdi(
      Adi("QSO_DATE", "20230102") + Adi("TIME_ON", "0930") + Adi("QSL_RCVD", "Y") + "<EOR>" +  // no CALL
      Adi("CALL", "W1AW") + Adi("QSO_DATE", "20210231") + Adi("TIME_ON", "0930") + Adi("QSL_RCVD", "Y") +  //
      "<EOR>" + Adi("CALL", "W1AW") + Adi("QSO_DATE", "20230102") + Adi("QSL_RCVD", "Y") +
      "<EOR>" +  // no time
      Adi("CALL", "W1AW") + Adi("QSO_DATE", "20230102") + Adi("TIME_ON", "2460") + Adi("QSL_RCVD", "Y") +
      "<EOR>" + good + Adi("QSL_RCVD", "Y") + "<EOR>" + Adi("NAME", "no confirmation, nothing asked of it") +
      "<EOR>"));
  std::vector<std::string> problems;
  for (const UnreadableRecord& r : file.unreadable) problems.push_back(ProblemText(r.problem));
  EXPECT_EQ(problems, (std::vector<std::string>{
                          "record 1 at byte 0: the confirmation has no CALL",
                          "record 2 at byte 65: QSO_DATE \"20210231\" is not a date YYYYMMDD from 1930 on",
                          "record 3 at byte 118: TIME_ON \"\" is not a time HHMM or HHMMSS",
                          "record 4 at byte 200: TIME_ON \"2460\" is not a time HHMM or HHMMSS"}));
  // Fatal on a mismatch, since the next line indexes the first element.
  ASSERT_EQ(file.confirmations.size(), 1u) << "the others are read";
  // Record numbers start at 1 and count the unreadable records too, so the good one is number 5.
  EXPECT_EQ(file.confirmations[0].file_record, 5);
  // The record with only a NAME claims no confirmation, so its missing CALL, date and time are not
  // reported as problems.
  EXPECT_EQ(file.not_confirming, 1);
  EXPECT_FALSE(file.stop);
}

TEST(ConfirmationMarks, AConfirmationNeverWeakensAMark) {
  struct Case {
    char current;
    QslService service;
    MarkChange change;
    char after;
  };
  using S = QslService;
  using M = MarkChange;
  // Card and LoTW rank equally and neither replaces the other; eQSL ranks below both, so E gives
  // way to Y or L. Blank, N and V are not confirmations, and replacing one counts as Set, not
  // Upgraded. A mark that stays keeps its case, as y does.
  const Case cases[] = {
      {' ', S::Lotw, M::Set, 'L'},      {'N', S::Card, M::Set, 'Y'},      {'V', S::Eqsl, M::Set, 'E'},
      {'n', S::Lotw, M::Set, 'L'},      {'Y', S::Lotw, M::Already, 'Y'},  {'L', S::Card, M::Already, 'L'},
      {'L', S::Eqsl, M::Already, 'L'},  {'y', S::Eqsl, M::Already, 'y'},  {'E', S::Eqsl, M::Already, 'E'},
      {'E', S::Lotw, M::Upgraded, 'L'}, {'e', S::Card, M::Upgraded, 'Y'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.current + "' by " + std::string(ServiceName(c.service)));
    const ConfirmedMark mark = Confirm(c.current, c.service, MarkLetters{});
    EXPECT_EQ(mark.change, c.change);
    EXPECT_EQ(mark.mark, c.after);
  }
  // The letters are given in the order card, LoTW, eQSL. Ranking follows these meanings and not
  // fixed letters, so Q is upgraded by a card just as E is under the defaults.
  const MarkLetters own{'C', 'W', 'Q'};
  EXPECT_EQ(Confirm('Y', QslService::Lotw, own).mark, 'W') << "Y is no mark of a station whose card is C";
  EXPECT_EQ(Confirm('Q', QslService::Card, own).change, MarkChange::Upgraded);
  EXPECT_EQ(Confirm('W', QslService::Eqsl, own).change, MarkChange::Already);
}

// The counts are per confirmation, while the writes are per log record and hold only the final
// mark. Record 1 is set to E and then upgraded to L, adding to both counts but giving the single
// write 1L. Record 3 keeps its Y and gets no write. Five confirmations match, as 2 set, 1 already
// and 2 upgraded; the sixth is unmatched.
TEST(ConfirmPlan, CountsWhatWasSetAlreadyThereAndUpgradedAndWritesEachRecordOnce) {
  const std::vector<ContactRecord> log = {
      AsRecord(RecordBytes("W1AW", "", "01-02-2023", "09:30:00", "14.074", "FT8", "")),
      AsRecord(RecordBytes("K2XYZ", "", "01-02-2023", "10:00:00", "7.030", "CW", "E")),
      AsRecord(RecordBytes("DL1ABC", "", "01-02-2023", "11:00:00", "3.7", "SSB", "Y")),
      AsRecord(RecordBytes("W1AW", "", "01-02-2023", "12:00:00", "14.2", "SSB", "N")),
  };
  // The first confirmation is a minute later than the logged 09:30 and still matches. The last is
  // two hours from the 12:00 contact with the same call, frequency and mode, and does not.
  const std::string text = testing::LoggerExport({
      {{"W1AW", "", "14.074", "FT8", "", "20230102", "093100"}, Adi("EQSL_QSL_RCVD", "Y")},  // 1: set E
      {{"W1AW", "", "14.074", "FT8", "", "20230102", "093000"}, Adi("LOTW_QSL_RCVD", "Y")},  // 1: E -> L
      {{"K2XYZ", "", "7.030", "CW", "", "20230102", "100000"}, Adi("QSL_RCVD", "Y")},        // 2: E -> Y
      {{"DL1ABC", "", "3.7", "SSB", "", "20230102", "110000"}, Adi("LOTW_QSL_RCVD", "Y")},   // 3: Y stays
      {{"W1AW", "", "14.2", "SSB", "", "20230102", "120000"}, Adi("QSL_RCVD", "Y")},         // 4: N -> Y
      {{"W1AW", "", "14.2", "SSB", "", "20230102", "140000"}, Adi("QSL_RCVD", "Y")},         // none
  });
  const ConfirmationFile file = ReadConfirmations(ParseAdi(text));
  // The streamed message is evaluated only when the assertion fails, so front() is never called on
  // an empty list.
  ASSERT_TRUE(file.unreadable.empty()) << ProblemText(file.unreadable.front().problem);
  const ConfirmPlan plan = PlanConfirmations(file, log, Zone::Utc, MarkLetters{});
  EXPECT_EQ(plan.set, 2);
  EXPECT_EQ(plan.already, 1);
  EXPECT_EQ(plan.upgraded, 2);
  std::string writes;
  for (const MarkWrite& w : plan.writes) writes += std::to_string(w.record) + w.mark + " ";
  EXPECT_EQ(writes, "1L 2Y 4Y ");
  ASSERT_EQ(plan.unmatched.size(), 1u);
  // The export gives no BAND, so the 20m shown here is derived from the frequency 14.2.
  EXPECT_EQ(MissList(file, plan.unmatched, 20), "  record 6: W1AW 20m SSB 2023-01-02 14:00:00 UTC (card)\n");

  // The log as the plan leaves it gives a second plan nothing to write.
  std::vector<ContactRecord> after = log;
  // Record numbers in the plan start at 1, hence the subtraction before indexing the log.
  for (const MarkWrite& w : plan.writes)
    WritableField(after[static_cast<std::size_t>(w.record - 1)], kConfirmedField)[0] = w.mark;
  const ConfirmPlan again = PlanConfirmations(file, after, Zone::Utc, MarkLetters{});
  EXPECT_TRUE(again.writes.empty());
  // All five matched confirmations now find a mark at least as strong, including the eQSL one that
  // meets the L on record 1.
  EXPECT_EQ(again.already, 5);
}

TEST(MarksAsAdif, EachMarkIsWrittenAsItsFieldAndReadBackAsItsLetter) {
  struct Case {
    const char* mark;
    const char* fields;  // what the export writes after MODE
  };
  // V has no received field of its own and survives only through APP_DUVLOG_MARK, and a blank mark
  // writes neither field.
  const Case cases[] = {
      {"Y", "<QSL_RCVD:1>Y <APP_DUVLOG_MARK:1>Y "},
      {"L", "<LOTW_QSL_RCVD:1>Y <APP_DUVLOG_MARK:1>L "},
      {"E", "<EQSL_QSL_RCVD:1>Y <APP_DUVLOG_MARK:1>E "},
      {"N", "<QSL_RCVD:1>N <APP_DUVLOG_MARK:1>N "},
      {"V", "<APP_DUVLOG_MARK:1>V "},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("mark '") + c.mark + "'");
    const std::string record = RecordBytes("W1AW", "", "03-05-1994", "12:00:00", "", "CW", c.mark);
    const LogExport exported = ExportLog({AsRecord(record)}, Zone::Utc, {"9.9.9", 0});
    // The search includes the MODE before and the EOR after, so nothing extra can sit between
    // them. For the blank mark this is what proves that no field was written.
    EXPECT_NE(exported.text.find(std::string("<MODE:2>CW ") + c.fields + "<EOR>"), std::string::npos)
        << exported.text;
    const ConvertedFile back = ConvertFile(ParseAdi(exported.text), Zone::Utc);
    ASSERT_EQ(back.contacts.size(), 1u);
    EXPECT_EQ(AsBytes(back.contacts[0].record), record);
    // The received field and APP_DUVLOG_MARK both describe one mark, and neither is reported as
    // left over.
    EXPECT_TRUE(back.contacts[0].no_place.empty());
  }

  // Another station's letters: its own fields carry its meanings, the letter itself comes back.
  const MarkLetters own{'C', 'W', 'Q'};
  const std::string record = RecordBytes("W1AW", "", "03-05-1994", "12:00:00", "", "CW", "W");
  const LogExport exported = ExportLog({AsRecord(record)}, Zone::Utc, {"9.9.9", 0}, own);
  EXPECT_NE(exported.text.find("<LOTW_QSL_RCVD:1>Y <APP_DUVLOG_MARK:1>W "), std::string::npos)
      << exported.text;
}

TEST(MarksAsAdif, AnotherLoggersReceivedFieldsBecomeLetters) {
  struct Case {
    std::string fields;
    const char* mark;
    // Names the fields whose value the record's single mark could not hold.
    std::vector<std::string> no_place;
  };
  // One letter must stand for several fields. A confirming field wins over an N and a card over
  // LoTW, with the loser listed in no_place; of two N fields, QSL_RCVD supplies the mark. R gives
  // no letter at all. APP_DUVLOG_MARK overrides the received fields, is raised to upper case, and
  // leaves the overridden QSL_RCVD unlisted.
  const Case cases[] = {
      {Adi("LOTW_QSL_RCVD", "Y"), "L", {}},
      {Adi("EQSL_QSL_RCVD", "V"), "E", {}},
      {Adi("QSL_RCVD", "Y") + Adi("LOTW_QSL_RCVD", "Y"), "Y", {"LOTW_QSL_RCVD"}},
      {Adi("QSL_RCVD", "N") + Adi("EQSL_QSL_RCVD", "Y"), "E", {"QSL_RCVD"}},
      {Adi("QSL_RCVD", "N") + Adi("LOTW_QSL_RCVD", "N"), "N", {"LOTW_QSL_RCVD"}},
      {Adi("LOTW_QSL_RCVD", "R"), "", {"LOTW_QSL_RCVD"}},
      {Adi("APP_DUVLOG_MARK", "x") + Adi("QSL_RCVD", "Y"), "X", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    // A CALL alone is enough for conversion, which leaves date and time blank, whereas
    // ReadConfirmations reports a confirmation without them as unreadable.
    const ConvertedFile file = ConvertFile(ParseAdi(Adi("CALL", "W1AW") + c.fields + "<EOR>"), Zone::Utc);
    ASSERT_TRUE(file.problems.empty()) << ProblemText(file.problems.front());
    EXPECT_EQ(AsBytes(file.contacts[0].record), RecordBytes("W1AW", "", "", "", "", "", c.mark));
    EXPECT_EQ(file.contacts[0].no_place, c.no_place);
  }
  // The station's own letters apply on import too, so a LoTW confirmation becomes W here instead
  // of L.
  const ConvertedFile own = ConvertFile(ParseAdi(Adi("CALL", "W1AW") + Adi("LOTW_QSL_RCVD", "Y") + "<EOR>"),
                                        Zone::Utc, MarkLetters{'C', 'W', 'Q'});
  EXPECT_EQ(AsBytes(own.contacts[0].record), RecordBytes("W1AW", "", "", "", "", "", "W"));
}

}  // namespace
}  // namespace duv
