/*
 * Runs the grid search against a simulated station and checks what it draws, which tones it starts
 * and how long it pauses. A test builds log bytes, queues the whole key script, runs FindByGrid to
 * its end and then reads the results back from the console, the speaker and the manual clock. The
 * script has to finish with an N answer, since Y starts another check that wants another key.
 */
#include "search/find_by_grid.h"

#include <gtest/gtest.h>

#include "logstore/read_ahead.h"
#include "support/watched_station.h"

namespace duv {
namespace {

using testing::RecordBytes;
using testing::WatchedStation;

// The records are alike apart from the grid, so a result can depend only on the grids and their
// order.
std::string Log(const std::vector<std::string>& grids) {
  std::string bytes;
  for (const auto& grid : grids)
    bytes += RecordBytes("Q1ABC", grid, "03-05-1994", "09:05:07", "14.070", "CW", "Y");
  return bytes;
}

// Keeps the sleeps of half a second or more, in order. A tone of one tick lasts 1e6 / 18.2, about
// 54,945 microseconds, so a wait that short is left out and the two-second pauses stay.
std::vector<std::chrono::microseconds> LongPauses(const WatchedStation& ws) {
  std::vector<std::chrono::microseconds> pauses;
  for (auto sleep : ws.st.clock.sleeps)
    if (sleep >= std::chrono::milliseconds(500)) pauses.push_back(sleep);
  return pauses;
}

const std::string kNotFound = "End of search";
const std::string kBlank13(13, ' ');

// Two lines report independently: the Found line needs at least one matching record, the end line
// at least one record that does not match. EM15, FN20, EM13 with the key EM therefore shows both,
// while an empty log shows neither. Unquoted letters are raised to upper case before comparing, so
// em finds EM15 but not a stored em15; quotes keep a trailing blank in the key.
TEST(FindByGrid, TellsWhetherAnyGridBeginsWithTheKey) {
  struct Case {
    const char* what;
    std::vector<std::string> log;
    std::string typed;
    std::string row13;  // from column 24 to the panel's frame
    std::string row12;  // from column 24, 13 characters
  };
  const Case cases[] = {
      {"a prefix of several grids", {"EM15", "EM13"}, "em", " Found -- EM   ", kBlank13},
      {"the whole grid, and a longer one", {"EM15", "EM15A"}, "EM15", " Found -- EM15 ", kBlank13},
      {"a stored grid shorter than the key", {"EM1"}, "EM15", std::string(15, ' '), kNotFound},
      {"six characters never match", {"EM15A", "EM15"}, "EM15AB", std::string(15, ' '), kNotFound},
      {"the start only", {"FEM15"}, "EM", std::string(15, ' '), kNotFound},
      {"some match and some do not", {"EM15", "FN20", "EM13"}, "EM", " Found -- EM   ", kNotFound},
      {"Enter alone matches every grid", {"EM15", "FN20"}, "", " Found --      ", kBlank13},
      {"an empty log shows neither line", {}, "EM", std::string(15, ' '), kBlank13},
      {"a trailing blank reaches a filling blank", {"EM15"}, "\"EM15 \"", " Found -- EM15 ", kBlank13},
      {"a trailing blank against a full grid", {"EM15A"}, "\"EM15 \"", std::string(15, ' '), kNotFound},
      {"stored lower case is not found by letters", {"em15"}, "em", std::string(15, ' '), kNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WatchedStation ws(Log(c.log));
    ws.st.keyboard.Type(c.typed + "\rN\r");
    ASSERT_NO_THROW(FindByGrid(ws.ctx)) << ws.Screen();
    EXPECT_EQ(ws.TextAt(13, 24, 15), c.row13) << ws.Screen();
    EXPECT_EQ(ws.TextAt(12, 24, 13), c.row12) << ws.Screen();
    EXPECT_EQ(ws.st.speaker.Frequencies(), (std::vector<int>{600, 1000}));
    EXPECT_EQ(ws.LogBytes(), Log(c.log)) << "the check only reads";
  }
}

TEST(FindByGrid, DrawsItsThreePanels) {
  WatchedStation ws(Log({"EM15", "FN20"}));
  ws.st.keyboard.Type("em1\rN\r");
  ASSERT_NO_THROW(FindByGrid(ws.ctx)) << ws.Screen();
  const Console& con = ws.console;
  EXPECT_EQ(ws.TextAt(4, 12, 29), "ENTER GRID SQUARE WORKED? em1") << ws.Screen();
  // The prompt takes 26 characters from column 12, so the key starts in column 38. It is echoed as
  // typed, while the Found line shows it in upper case.
  EXPECT_EQ(con.CellAt(4, 38), (Cell{'e', 7, false, 4}));
  EXPECT_EQ(con.CellAt(3, 10).ch, 201);
  EXPECT_EQ(con.CellAt(5, 51).ch, 188);
  EXPECT_EQ(con.CellAt(11, 22).ch, 201);
  EXPECT_EQ(con.CellAt(15, 22).ch, 200);
  EXPECT_EQ(con.CellAt(15, 33).ch, 201) << "the question panel over the second panel's corner";
  EXPECT_EQ(con.CellAt(21, 59).ch, 188);
  EXPECT_EQ(con.CellAt(22, 60), (Cell{219, 0, false, 7}));
  EXPECT_EQ(con.CellAt(13, 24), (Cell{' ', 7, false, 4}));
  EXPECT_EQ(con.CellAt(13, 25), (Cell{'F', 7, false, 4}));
  EXPECT_EQ(ws.TextAt(13, 24, 13), " Found -- EM1");
  EXPECT_EQ(ws.TextAt(12, 24, 13), kNotFound);
  EXPECT_EQ(ws.TextAt(16, 35, 17), "Would You like to");
  EXPECT_EQ(con.CellAt(16, 35), (Cell{'W', 4, false, 7}));
  EXPECT_EQ(ws.TextAt(18, 35, 23), "Find more Grids (Y/N)?N");
  EXPECT_EQ(con.CellAt(18, 57), (Cell{'N', 4, false, 7}));
  for (const auto& tone : ws.st.speaker.tones) EXPECT_NEAR(tone.length.count(), 1e6 / 18.2, 1);
  // Two seconds before the question, two after "N".
  EXPECT_EQ(LongPauses(ws), std::vector<std::chrono::microseconds>(2, std::chrono::seconds(2)));
}

TEST(FindByGrid, AsksAgainAtOnceAfterAWrongAnswer) {
  WatchedStation ws(Log({"EM15"}));
  // After the key come two wrong answers, YES and an empty line, and then n, which is accepted in
  // lower case. Each wrong answer adds an 800 tone of one tick and a 400 tone of two.
  ws.st.keyboard.Type("EM\rYES\r\rn\r");
  ASSERT_NO_THROW(FindByGrid(ws.ctx)) << ws.Screen();
  EXPECT_EQ(ws.st.speaker.Frequencies(), (std::vector<int>{600, 1000, 800, 400, 800, 400}));
  const auto& tones = ws.st.speaker.tones;
  EXPECT_NEAR(tones[2].length.count(), 1e6 / 18.2, 1);
  EXPECT_NEAR(tones[3].length.count(), 2e6 / 18.2, 1);
  EXPECT_EQ(ws.TextAt(20, 35, 22), "Please pick ( Y OR N )") << ws.Screen();
  EXPECT_EQ(ws.console.CellAt(20, 35), (Cell{'P', 4, false, 7}));
  // The n lands on the Y of YES and the rest of that answer is not erased, hence nES.
  EXPECT_EQ(ws.TextAt(18, 35, 25), "Find more Grids (Y/N)?nES") << "asked again over the last answer";
  EXPECT_EQ(ws.TextAt(16, 35, 17), "Would You like to");
  EXPECT_EQ(ws.TextAt(13, 24, 12), " Found -- EM");
  EXPECT_EQ(LongPauses(ws), std::vector<std::chrono::microseconds>(2, std::chrono::seconds(2)))
      << "no pause between the wrong answers and the question";
}

TEST(FindByGrid, YesStartsAFreshCheck) {
  WatchedStation ws(Log({"EM15"}));
  // The lower-case y is taken as yes. EM matches the one record and FN does not, so the Found line
  // has to be wiped between the checks for row 13 to end up blank.
  ws.st.keyboard.Type("EM\ry\rFN\rN\r");
  ASSERT_NO_THROW(FindByGrid(ws.ctx)) << ws.Screen();
  EXPECT_EQ(ws.TextAt(4, 12, 28), "ENTER GRID SQUARE WORKED? FN") << ws.Screen();
  EXPECT_EQ(ws.TextAt(13, 24, 15), std::string(15, ' ')) << "the first check's line is gone";
  EXPECT_EQ(ws.TextAt(12, 24, 13), kNotFound);
  EXPECT_EQ(ws.st.speaker.Frequencies(), (std::vector<int>{600, 1000, 600, 1000}));
}

// The scan reads the log while the first tone sounds, and the second tone is started the moment the
// first ends, not after the scan: on a clock that moves on 20 ms whenever it is read, a log of a few
// read-ahead blocks takes longer to scan than the tone lasts.
class ClockMovingWhenRead : public Clock {
 public:
  explicit ClockMovingWhenRead(ManualClock& clock) : clock_(clock) {}
  CalendarTime Now() override { return clock_.Now(); }
  Monotonic MonotonicNow() override {
    clock_.Advance(kStep);
    return clock_.MonotonicNow();
  }
  void SleepUntil(Monotonic until) override { clock_.SleepUntil(until); }
  static constexpr std::chrono::milliseconds kStep{20};

 private:
  ManualClock& clock_;
};

TEST(FindByGrid, ScansWhileTheFirstToneSoundsAndStartsTheSecondOnTime) {
  std::string bytes;
  for (int i = 0; i < 4 * static_cast<int>(ReadAhead::kBlockBytes / 45); ++i)
    bytes += RecordBytes("Q1ABC", "EM15");
  testing::TestStation st(bytes);
  ClockMovingWhenRead clock(st.clock);
  Console console{Devices{st.display, st.keyboard, clock, st.speaker}};
  Context ctx{console, st.log, st.printer};
  st.keyboard.Type("ZZ\rN\r");
  console.SetColor(7, 1);
  ASSERT_NO_THROW(FindByGrid(ctx)) << console.Dump();
  EXPECT_EQ(st.speaker.Frequencies(), (std::vector<int>{600, 1000}));
  const auto& tones = st.speaker.tones;
  ASSERT_EQ(tones.size(), 2u);
  const auto first_ends = tones[0].at + tones[0].length;
  EXPECT_GE(tones[1].at, first_ends);
  // Time moves in 20 ms steps, so the end of the first tone can be noticed late; two steps, 40 ms,
  // are allowed.
  EXPECT_LE(tones[1].at, first_ends + 2 * ClockMovingWhenRead::kStep)
      << "the second tone waited for the scan";
  for (auto sleep : st.clock.sleeps) EXPECT_GE(sleep, std::chrono::seconds(2)) << "nothing waited for a tone";
  // RowText is cut by an index from 0, so position 23 is screen column 24.
  EXPECT_EQ(console.RowText(12).substr(23, 13), kNotFound);
}

}  // namespace
}  // namespace duv
