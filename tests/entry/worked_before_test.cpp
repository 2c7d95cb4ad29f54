// The worked-before line of the new-contact form, on a small log: K1ABC worked on 40m FT8
// (confirmed) and 20m SSB, K1ABC/P on 20m CW, a German station on 15m CW.
#include "entry/worked_before.h"

#include <gtest/gtest.h>

#include <string>

#include "entry/new_contact_form.h"
#include "entry/worked_before_terms.h"
#include "logstore/log_store.h"
#include "support/test_station.h"

namespace duv {
namespace {

using testing::RecordBytes;
using testing::TestStation;

// The small country file of the country tests, with Japan added.
constexpr std::string_view kDat =
    "United States of America: 05:  08:  NA:   37.60:    91.87:     5.0:  K:\n"
    "    K,N,W;\n"
    "Fed. Rep. of Germany:     14:  28:  EU:   51.00:   -10.00:    -1.0:  DL:\n"
    "    DL,DA;\n"
    "Japan:                    25:  45:  AS:   36.40:  -138.38:    -9.0:  JA:\n"
    "    JA,JH;\n";
constexpr std::string_view kCsv = "K,United States,291,NA,5,8,1,2,3,K;\nDL,Germany,230,EU,14,28,1,2,3,DL;\n";

std::string Fixture() {
  return RecordBytes("K1ABC", "FN42", "03-01-2026", "12:00:00", "7.074", "FT8", "Y") +
         RecordBytes("DL1ZZZ", "JO62", "03-02-2026", "08:30:00", "21.030", "CW", "N") +
         RecordBytes("K1ABC", "FN42", "03-02-2026", "13:00:00", "14.200", "SSB", "N") +
         RecordBytes("K1ABC/P", "FN43", "03-03-2026", "14:10:00", "14.030", "CW");
}

struct Station : TestStation {
  explicit Station(bool base, const std::string& log = Fixture())
      : TestStation(log), setup{{true, base}, countries, {}, AwardTerms()} {
    ctx.worked_before = &setup;
    console.SetColor(7, 1);
    console.ClearScreen();
  }
  CountryTable countries = CountryTable::Parse(kDat, kCsv);
  WorkedBefore setup;
};

// The answers, then the line on row 6 from column 2 once the callsign is in, and once the mode is.
struct Case {
  const char* call;
  bool base;
  const char* mhz;
  const char* mode;
  const char* after_call;
  const char* after_mode;
  int tones;
};

void Answer(TestStation& st, std::initializer_list<std::string_view> answers) {
  for (std::string_view answer : answers) {
    st.keyboard.Type(answer);
    st.keyboard.Type("\r");
  }
}

// Row 6 from column 2 to 79, its blanks at the end left out; nothing stands in column 1 or 80.
std::string LineOn(const TestStation& st) {
  std::string line = st.TextAt(6, 2, 78);
  EXPECT_EQ(st.TextAt(6, 1, 1) + st.TextAt(6, 80, 1), "  ");
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

TEST(WorkedBefore, TheLineTellsWhatTheLogKnowsOfTheStation) {
  const Case cases[] = {
      // Exact: K1ABC's two contacts; the line as long as the row allows, so the time gives way.
      {"k1abc", false, "14.195", "ssb",
       "United States of America: 2 QSOs, last 03-02-2026 20m SSB N; 40m 20m; 1 cfm",
       "United States of Ameri: 2 QSOs, last 03-02-2026 20m SSB N; 1 cfm  DUPE 20m SSB", 1},
      // Base: K1ABC/P is the same station, and the last of the three.
      {"K1ABC", true, "14.030", "CW",
       "United States of America: 3 QSOs, last 03-03-2026 20m CW -; 40m 20m; 1 cfm",
       "United States of America: 3 QSOs, last 03-03-2026 20m CW -; 1 cfm  DUPE 20m CW", 1},
      {"K1ABC/P", false, "14.030", "CW",
       "United States of America: 1 QSO, last 03-03-2026 14:10 20m CW -; 20m; 0 cfm",
       "United States of America: 1 QSO, last 03-03-2026 20m CW -; 0 cfm  DUPE 20m CW", 1},
      // 40m CW: the station had 40m only in FT8, the country had both: nothing new, no duplicate.
      {"K1ABC/P", true, "7.030", "CW",
       "United States of America: 3 QSOs, last 03-03-2026 20m CW -; 40m 20m; 1 cfm",
       "United States of America: 3 QSOs, last 03-03-2026 20m CW -; 40m 20m; 1 cfm", 0},
      {"W2/K1ABC", true, "3.573", "FT8",
       "United States of America: 3 QSOs, last 03-03-2026 20m CW -; 40m 20m; 1 cfm",
       "United States of America: 3 QSOs, last 03-03-2026 20m CW -; 1 cfm  NEW BAND", 0},
      {"JA1XYZ", false, "14.074", "FT8", "Japan: new station, new country", "Japan: new station, new country",
       1},
      {"W1AW", false, "21.074", "FT8", "United States of America: new station",
       "United States of America: new station  NEW BAND", 0},
      {"W1AW", false, "7.030", "RTTY", "United States of America: new station",
       "United States of America: new station", 0},  // 40m and the digital group are worked
      {"DL2AAA", false, "21.200", "FM", "Fed. Rep. of Germany: new station",
       "Fed. Rep. of Germany: new station  NEW MODE", 0},
      {"DL2AAA", false, "7.200", "USB", "Fed. Rep. of Germany: new station",
       "Fed. Rep. of Germany: new station  NEW BAND  NEW MODE", 0},
      {"Q1XX", false, "14.074", "FT8", "no country: new station", "no country: new station", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.call) + (c.base ? " base" : " exact"));
    Station st(c.base);
    Answer(st, {c.call, "", "", ""});
    EXPECT_THROW(NewContactForm(st.ctx), ScriptExhausted);  // at the MHz prompt
    EXPECT_EQ(LineOn(st), c.after_call) << st.Screen();
    EXPECT_EQ(st.console.CellAt(6, 2), (Cell{static_cast<unsigned char>(c.after_call[0]), 7, false, 1}));
    EXPECT_EQ(st.console.CellAt(6, 79), (Cell{' ', 7, false, 1}));  // in the screen's own colours

    Station again(c.base);
    Answer(again, {c.call, "", "", "", c.mhz, c.mode});
    EXPECT_THROW(NewContactForm(again.ctx), ScriptExhausted);  // at the confirmation mark
    EXPECT_EQ(LineOn(again), c.after_mode) << again.Screen();
    EXPECT_EQ(static_cast<int>(again.speaker.tones.size()), c.tones);
  }
}

TEST(WorkedBefore, TheRadiosFrequencyAndModeCountAsTypedOnes) {
  Station st(false);
  st.ctx.radio = &st.radio;
  st.radio.frequency_hz = 14'205'000;
  st.radio.mode = "USB";
  Answer(st, {"k1abc", "", "", "", "", ""});  // the offered lines taken as they stand
  EXPECT_THROW(NewContactForm(st.ctx), ScriptExhausted);
  EXPECT_TRUE(LineOn(st).ends_with("  DUPE 20m SSB")) << st.Screen();
  EXPECT_EQ(st.speaker.tones.size(), 1u);
}

TEST(WorkedBefore, TheContactIsStoredAsWithoutTheLine) {
  Station st(false);
  Answer(st, {"k1abc", "fn42", "03-04-2026", "10:00:00", "14.195", "ssb", "y"});
  NewContactForm(st.ctx);
  EXPECT_EQ(st.LogBytes(),
            Fixture() + RecordBytes("K1ABC", "FN42", "03-04-2026", "10:00:00", "14.195", "SSB", "Y"));
}

TEST(WorkedBefore, ABaseCallIsTheLongestPart) {
  EXPECT_EQ(BaseCall("K1ABC/P"), "K1ABC");
  EXPECT_EQ(BaseCall("W2/K1ABC"), "K1ABC");
  EXPECT_EQ(BaseCall("VP2E/K1ABC/QRP"), "K1ABC");
  EXPECT_EQ(BaseCall("K1ABC"), "K1ABC");
  EXPECT_EQ(BaseCall("/K1ABC/"), "K1ABC");
  EXPECT_EQ(BaseCall(""), "");
}

// Lower-case calls the editor stored, and calls with a slash, are matched like the rest; a record
// whose start alone does not tell its country is looked up whole.
TEST(WorkedBefore, TheScanMatchesEveryFormTheLogHolds) {
  const std::string log = RecordBytes("k1abc", "", "03-01-2026", "12:00:00", "7.074", "FT8", "L") +
                          RecordBytes("KH6/K1ABC", "", "03-02-2026", "13:00:00", "14.074", "FT8") +
                          RecordBytes("dl1abc/p", "", "03-02-2026", "13:00:00", "28.074", "FT8");
  Station exact(false, log);
  const StationHistory one = ScanForStation(exact.log, exact.setup, "K1ABC");
  EXPECT_EQ(one.contacts, 1);
  EXPECT_EQ(one.confirmed, 1);  // L, a LoTW match, confirms
  Station base(true, log);
  const StationHistory two = ScanForStation(base.log, base.setup, "K1ABC");
  EXPECT_EQ(two.contacts, 2);
  const StationHistory german = ScanForStation(base.log, base.setup, "DA0XYZ");
  EXPECT_TRUE(german.country_worked);
  EXPECT_EQ(german.contacts, 0);
}

}  // namespace
}  // namespace duv
