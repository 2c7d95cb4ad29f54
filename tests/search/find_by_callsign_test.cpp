/*
 * Runs the callsign search on scripted keys over a log built in memory, then checks the cards
 * shown, the tones, the pauses and the end question. WatchedStation keeps the screen as it stood
 * at each key, which lets a test look at a card after the search has moved on. A script needs the
 * search line with Enter, one key for each card, and an answer to the question at the end; "Y"
 * starts over with a new search line, and "N" returns. Some tests call the end question by itself.
 */
#include "search/find_by_callsign.h"

#include <gtest/gtest.h>

#include "support/watched_station.h"

namespace duv {
namespace {

using testing::RecordBytes;
using testing::WatchedStation;

const std::string kPressAnyKey = "Press any key to continue...";

// Every record gets the same other fields, so the callsign alone decides what is found. The same
// bytes serve afterwards to show that the log was not changed.
std::string Log(const std::vector<std::string>& callsigns) {
  std::string bytes;
  for (const auto& call : callsigns)
    bytes += RecordBytes(call, "EM15", "03-05-1994", "09:05:07", "14.070", "CW", "Y");
  return bytes;
}

// The callsign field of each card, in the order the cards were shown.
std::vector<std::string> CardsShown(const WatchedStation& ws) {
  // The prompt at row 21, column 26 marks a screen as a card. The label "CALLSIGN: " starts in
  // column 28 and is ten characters long, so the field itself is read from column 38, ten
  // characters with its filling blanks.
  return ws.Seen(21, 26, kPressAnyKey, 10, 38, 10);
}

// A card sounds two tones, 700 and then 1200, so the list also shows how many cards were announced
// and in what order the tones came.
std::vector<int> CardTones(std::size_t cards) {
  std::vector<int> tones;
  for (std::size_t i = 0; i < cards; ++i) tones.insert(tones.end(), {700, 1200});
  return tones;
}

TEST(FindByCallsign, FindsTheKeyAnywhereInTheFieldOncePerRecord) {
  struct Case {
    const char* what;
    std::vector<std::string> log;
    std::string typed;  // the line, before Enter
    std::vector<std::string> shown;
  };
  // The key is compared with the ten-character field including its filling blanks. For "Q1A " the
  // nine-character KKKKKKQ1A matches through its one blank, while KKKKKKKQ1A fills the field and
  // has none left. The quotes are needed because a plain line loses its trailing blanks. The typed
  // key is upper-cased but the stored field is not, so q1abc can be found by 1 and not by q1.
  const Case cases[] = {
      {"start, middle and end alike",
       {"1ABQ", "K2XYZ", "Q1ABC", "KQ1AB"},
       "1AB",
       {"1ABQ      ", "Q1ABC     ", "KQ1AB     "}},
      {"the key is upper-cased", {"Q1ABC"}, "1ab", {"Q1ABC     "}},
      {"twice in one callsign, one card", {"QA1AA", "K2XYZ"}, "A", {"QA1AA     "}},
      {"Enter alone: every record once, in order",
       {"Q1ABC", "K2XYZ", "QA1AA"},
       "",
       {"Q1ABC     ", "K2XYZ     ", "QA1AA     "}},
      {"longer than the field", {"Q1ABCDEFGH"}, "Q1ABCDEFGHI", {}},
      {"the whole field", {"Q1ABCDEFGH"}, "Q1ABCDEFGH", {"Q1ABCDEFGH"}},
      {"cut short by the field's end", {"KKKKKKKQ1A"}, "Q1AB", {}},
      {"a trailing blank needs a filling blank",
       {"Q1A", "Q1AB", "KKKKKKKQ1A", "KKKKKKQ1A"},
       "\"Q1A \"",
       {"Q1A       ", "KKKKKKQ1A "}},
      {"a blank inside the key", {"Q1 AB", "Q1AB"}, "\"1 A\"", {"Q1 AB     "}},
      {"stored lower case is not found by letters", {"q1abc", "Q1ABC"}, "q1", {"Q1ABC     "}},
      {"stored lower case is found by its digits", {"q1abc", "K2XYZ"}, "1", {"q1abc     "}},
      {"no match", {"Q1ABC", "K2XYZ"}, "W9", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WatchedStation ws(Log(c.log));
    ws.st.keyboard.Type(c.typed + "\r");
    // A card too many would use up the N meant for the end question, and the script would then run
    // out and throw.
    ws.st.keyboard.Type(std::string(c.shown.size(), ' '));  // one key per card
    ws.st.keyboard.Type("N\r");
    ASSERT_NO_THROW(FindByCallsign(ws.ctx)) << ws.Screen();
    EXPECT_EQ(CardsShown(ws), c.shown);
    EXPECT_EQ(ws.st.speaker.Frequencies(), CardTones(c.shown.size()));
    EXPECT_EQ(ws.LogBytes(), Log(c.log)) << "the search only reads";
  }
}

TEST(FindByCallsign, TheCardStandsOverTheKeyScreen) {
  std::string log;
  // Eleven records without the key come first, so the match is record 12 and the card's border has
  // to show a two-digit number.
  for (int i = 1; i <= 11; ++i) log += RecordBytes("K" + std::to_string(i));
  log += RecordBytes("Q1ABC", "EM15", "03-05-1994", "09:05:07", "14.070", "CW", "Y");
  WatchedStation ws(log);
  ws.st.keyboard.Type("1ab\r");
  ws.st.keyboard.Press(ScriptedKeyboard::Extended(77));  // any key continues, an extended one too
  ws.st.keyboard.Type("n\r");
  ASSERT_NO_THROW(FindByCallsign(ws.ctx)) << ws.Screen();

  ASSERT_EQ(ws.keys.screens.size(), 7u) << "four keys of the line, the card's key, two of the answer";
  // Keys 0 to 3 are "1", "a", "b" and Enter, so index 4 is the screen at the card's key. A Grid
  // counts from 0 and the at helper from 1: card[8][25] is row 9, column 26.
  const Grid& card = ws.keys.screens[4];
  const auto at = [&](int row, int column, int length) { return testing::TextOf(card, row, column, length); };
  EXPECT_EQ(at(9, 27, 4), " 12 ") << testing::Dump(card);
  EXPECT_EQ(card[8][25].ch, 201);
  EXPECT_EQ(card[8][30].ch, 205) << "the border goes on behind the number";
  const std::tuple<int, std::string> lines[] = {
      {10, "CALLSIGN: Q1ABC     "}, {11, "GRID: EM15 "}, {12, "DATE: 03-05-1994"}, {13, "TIME: 09:05:07"},
      {14, "FREQUENCY: 14.070 "},   {15, "MODE: CW  "},  {16, "CONFIRMED: Y"},
  };
  for (const auto& [row, text] : lines)
    EXPECT_EQ(at(row, 28, static_cast<int>(text.size())), text) << testing::Dump(card);
  EXPECT_EQ(card[16][50].ch, 188);
  EXPECT_EQ(card[17][51], (Cell{219, 0, false, 4})) << "the card's shadow";
  EXPECT_EQ(card[9][27], (Cell{'C', 7, false, 4}));
  EXPECT_EQ(at(21, 26, 28), kPressAnyKey);
  EXPECT_EQ(card[19][21].ch, 201);
  EXPECT_EQ(card[21][55].ch, 188);
  // The key screen stays above the card.
  EXPECT_EQ(at(4, 20, 31), "ENTER CALLSIGN TO BE FOUND? 1ab");
  EXPECT_EQ(card[2][16].ch, 201);
  EXPECT_EQ(card[4][57].ch, 188);
  EXPECT_EQ(card[0][0], (Cell{' ', 7, false, 1}));

  // The tones, then a second on the card before it asks for the key.
  ASSERT_EQ(ws.st.speaker.tones.size(), 2u);
  // 1e6 / 18.2 is about 54945.05 and not a whole number, hence the tolerance of 1.
  for (const auto& tone : ws.st.speaker.tones) EXPECT_NEAR(tone.length.count(), 1e6 / 18.2, 1);
}

TEST(FindByCallsign, EachCardWaitsAndHoldsASecond) {
  WatchedStation ws(Log({"Q1ABC", "Q1XYZ"}));
  ws.st.keyboard.Type("Q1\r  N\r");
  auto start = ws.st.clock.MonotonicNow();
  ASSERT_NO_THROW(FindByCallsign(ws.ctx)) << ws.Screen();
  using std::chrono::microseconds;
  std::vector<microseconds> pauses;
  // Leaves out the short sleeps, such as those while tones sound, and keeps the deliberate pauses.
  for (auto sleep : ws.st.clock.sleeps)
    if (sleep >= std::chrono::milliseconds(500)) pauses.push_back(sleep);
  // A second on each card, a second on the end screen before the question, a second after "N".
  EXPECT_EQ(pauses, std::vector<microseconds>(4, std::chrono::seconds(1)));
  EXPECT_GE(ws.st.clock.MonotonicNow() - start, std::chrono::seconds(4));
}

TEST(FindByCallsign, AnEmptyLogGoesStraightToTheEndScreen) {
  WatchedStation ws;
  // Enter alone would match every record, so the absence of cards here comes from the empty log
  // and not from the key.
  ws.st.keyboard.Type("\rN\r");
  ASSERT_NO_THROW(FindByCallsign(ws.ctx)) << ws.Screen();
  EXPECT_TRUE(CardsShown(ws).empty());
  EXPECT_TRUE(ws.st.speaker.tones.empty());
  EXPECT_EQ(ws.TextAt(12, 29, 17), "End of Search....") << ws.Screen();
}

TEST(EndOfCallsignSearch, AsksAgainAfterAWrongAnswer) {
  WatchedStation ws;
  // Three answers: "YES" is refused although it begins with Y, the empty one is refused too, and
  // "n" is accepted. Each refusal sounds the pair 1000 and 400.
  ws.st.keyboard.Type("YES\r\rn\r");
  ASSERT_NO_THROW(EXPECT_FALSE(EndOfCallsignSearch(ws.ctx))) << ws.Screen();
  EXPECT_EQ(ws.st.speaker.Frequencies(), (std::vector<int>{1000, 400, 1000, 400}));
  for (const auto& tone : ws.st.speaker.tones) EXPECT_NEAR(tone.length.count(), 2e6 / 18.2, 1);

  EXPECT_EQ(ws.TextAt(12, 29, 17), "End of Search....") << ws.Screen();
  // The answer is typed over the old one without clearing it first, so "n" replaces the Y of "YES"
  // and "ES" remains.
  EXPECT_EQ(ws.TextAt(14, 29, 19), "Find More (Y/N)?nES") << "asked again over the last answer";
  EXPECT_EQ(ws.TextAt(15, 30, 15), "( pick Y or N )");
  EXPECT_EQ(ws.console.CellAt(15, 30), (Cell{'(', 7, false, 4}));
  EXPECT_EQ(ws.console.CellAt(11, 26).ch, 201);
  EXPECT_EQ(ws.console.CellAt(16, 51).ch, 188);
  EXPECT_EQ(ws.console.CellAt(1, 1), (Cell{' ', 7, false, 1}));

  // The question waits a second each time it is asked, and a second more after the answer "N".
  using std::chrono::microseconds;
  std::vector<microseconds> pauses;
  for (auto sleep : ws.st.clock.sleeps)
    if (sleep >= std::chrono::milliseconds(500)) pauses.push_back(sleep);
  // Three askings and the final "n" make four pauses.
  EXPECT_EQ(pauses, std::vector<microseconds>(4, std::chrono::seconds(1)));
}

TEST(EndOfCallsignSearch, TakesUpperAndLowerCaseYAndN) {
  const std::tuple<std::string, bool> answers[] = {{"Y", true}, {"y", true}, {"N", false}, {"n", false}};
  for (const auto& [answer, again] : answers) {
    WatchedStation ws;
    ws.st.keyboard.Type(answer + "\r");
    // Starts as the wrong answer, so the comparison below can pass just when the call has set it.
    bool result = !again;
    ASSERT_NO_THROW(result = EndOfCallsignSearch(ws.ctx)) << answer << "\n" << ws.Screen();
    EXPECT_EQ(result, again) << answer;
    EXPECT_TRUE(ws.st.speaker.tones.empty()) << answer;
  }
}

TEST(FindByCallsign, YesStartsAFreshSearch) {
  WatchedStation ws(Log({"Q1ABC", "K2XYZ"}));
  ws.st.keyboard.Type("Q1\r y\rK2\r N\r");
  ASSERT_NO_THROW(FindByCallsign(ws.ctx)) << ws.Screen();
  EXPECT_EQ(CardsShown(ws), (std::vector<std::string>{"Q1ABC     ", "K2XYZ     "}));
  // The first key of the second search is typed on a cleared key screen.
  const Grid& second = ws.keys.screens[6];
  EXPECT_EQ(testing::TextOf(second, 4, 20, 28), "ENTER CALLSIGN TO BE FOUND? ") << testing::Dump(second);
  EXPECT_EQ(testing::TextOf(second, 12, 29, 17), std::string(17, ' ')) << testing::Dump(second);
}

}  // namespace
}  // namespace duv
