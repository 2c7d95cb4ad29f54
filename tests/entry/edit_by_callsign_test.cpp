/*
 * Runs the search-and-edit dialogue from start to end on a simulated station, with all its keys
 * queued beforehand, and checks what the operator would have seen and heard. Log builds the stored
 * records, Enter runs the editor, and CardsShown and LongPauses then pick the cards and the long
 * waits out of what the station recorded. The keyboard script has to be queued before Enter is
 * called and must cover each key the editor asks for, because a read past its end throws;
 * ASSERT_NO_THROW therefore also proves that no unexpected question was asked.
 */
#include "entry/edit_by_callsign.h"

#include <gtest/gtest.h>

#include "entry/edit_card.h"
#include "support/watched_station.h"

namespace duv {
namespace {

using testing::RecordBytes;
using testing::TextOf;
using testing::WatchedStation;

const std::string kCardChoices = "'E'dit  'N'ext  e'X'it";
const std::string kEndOfList = "****END OF LIST****";

// The records differ in nothing but the callsign, so a difference between two cards can come from
// the search alone.
std::string Log(const std::vector<std::string>& callsigns) {
  std::string bytes;
  for (const auto& call : callsigns)
    bytes += RecordBytes(call, "EM15", "03-05-1994", "09:05:07", "14.070", "CW", "Y");
  return bytes;
}

// The editor is entered on the screen the ENTER/EDIT choice leaves: cleared, white on blue.
void Enter(WatchedStation& ws) {
  ws.console.SetColor(7, 1);
  ws.console.ClearScreen();
  EditByCallsign(ws.ctx);
}

std::vector<std::string> CardsShown(const WatchedStation& ws) {
  // Takes the ten callsign cells from screens that show the card's choices at row 21. The label
  // "CALLSIGN: " starts at column 29 and is ten characters long, so the value starts at column 39
  // and comes back padded, as in "Q1ABC     ".
  return ws.Seen(21, 29, kCardChoices, 8, 39, 10);
}

std::vector<std::chrono::microseconds> LongPauses(const WatchedStation& ws) {
  std::vector<std::chrono::microseconds> pauses;
  // Sleeps under half a second are dropped, which leaves the two-second hold of the end panel to
  // be compared exactly.
  for (auto sleep : ws.st.clock.sleeps)
    if (sleep >= std::chrono::milliseconds(500)) pauses.push_back(sleep);
  return pauses;
}

TEST(EditByCallsign, FindsContactsByTheStartOfTheirCallsign) {
  // Here `typed` is the search key without its Enter, and `shown` lists the expected callsigns in
  // log order, padded to the ten-character field.
  struct Case {
    const char* what;
    std::vector<std::string> log;
    std::string typed;
    std::vector<std::string> shown;
  };
  // The field is compared with its padding. The quotes around "Q1 " keep its trailing blank, so it
  // matches "Q1" stored as "Q1        " and also "Q1 B", but not "Q1A". An eleven-character key
  // can match nothing in a ten-character field. Letters in the key are upper-cased while the
  // stored text is not, so a stored "q1abc" is missed.
  const Case cases[] = {
      {"the start only", {"Q1ABC", "QQ1A", "Q1XY"}, "Q1", {"Q1ABC     ", "Q1XY      "}},
      {"the key is upper-cased", {"Q1ABC", "QQ1A"}, "q1", {"Q1ABC     "}},
      {"not in the middle", {"Q1ABC"}, "1AB", {}},
      {"Enter alone: every record, in order",
       {"Q1ABC", "QQ1A", "K2XYZ"},
       "",
       {"Q1ABC     ", "QQ1A      ", "K2XYZ     "}},
      {"the whole field", {"Q1ABCDEFGH"}, "Q1ABCDEFGH", {"Q1ABCDEFGH"}},
      {"longer than the field", {"Q1ABCDEFGH"}, "Q1ABCDEFGHI", {}},
      {"a trailing blank needs a filling blank",
       {"Q1", "Q1A", "Q1 B"},
       "\"Q1 \"",
       {"Q1        ", "Q1 B      "}},
      {"stored lower case is not found by letters", {"q1abc", "Q1ABC"}, "q1", {"Q1ABC     "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WatchedStation ws(Log(c.log));
    ws.st.keyboard.Type(c.typed + "\r");
    // One N for each expected card: a card too many would ask for a key the script lacks and
    // throw, and a card too few shows up in the comparison of the lists.
    ws.st.keyboard.Type(std::string(c.shown.size(), 'N'));
    ASSERT_NO_THROW(Enter(ws)) << ws.Screen();
    EXPECT_EQ(CardsShown(ws), c.shown);
    std::vector<int> tones;
    // Each card sounds 700 and then 1200 Hz, so a search without a match must stay silent.
    for (std::size_t i = 0; i < c.shown.size(); ++i) tones.insert(tones.end(), {700, 1200});
    EXPECT_EQ(ws.st.speaker.Frequencies(), tones);
    EXPECT_EQ(ws.TextAt(23, 30, 19), kEndOfList) << ws.Screen();
    EXPECT_EQ(LongPauses(ws), std::vector<std::chrono::microseconds>{std::chrono::seconds(2)});
    EXPECT_EQ(ws.LogBytes(), Log(c.log)) << "nothing edited, nothing written";
  }
}

TEST(EditByCallsign, TheCardStandsUnderTheKeyScreensTitleAndPanel) {
  std::string log;
  // Eleven other contacts come first, so the card has to show 12, the record's place in the log,
  // and not 1, its place among the matches.
  for (int i = 1; i <= 11; ++i) log += RecordBytes("K" + std::to_string(i));
  log += RecordBytes("Q1ABC", "EM15", "03-05-1994", "09:05:07", "14.070", "CW", "Y");
  WatchedStation ws(log);
  ws.st.keyboard.Type("q1\rN");
  ASSERT_NO_THROW(Enter(ws)) << ws.Screen();
  // A screen is kept for each key read: 'q', '1', Enter and N make four, and the last of them is
  // the card as it stood when N was read.
  ASSERT_EQ(ws.keys.screens.size(), 4u);
  const Grid& card = ws.keys.screens[3];
  const auto at = [&](int row, int column, int length) { return TextOf(card, row, column, length); };
  EXPECT_EQ(at(7, 28, 4), " 12 ") << testing::Dump(card);
  // The grid is indexed from 0 while at() counts from 1, so card[6][26] is the cell at row 7,
  // column 27.
  EXPECT_EQ(card[6][26].ch, 201);
  EXPECT_EQ(card[6][31].ch, 205);
  // The trailing blanks are part of the check: values are shown at their full stored width, such
  // as seven characters for the frequency and four for the mode.
  const std::tuple<int, std::string> lines[] = {
      {8, "CALLSIGN: Q1ABC     "}, {9, "GRID: EM15 "}, {10, "DATE: 03-05-1994"}, {11, "TIME: 09:05:07"},
      {12, "FREQUENCY: 14.070 "},  {13, "MODE: CW  "}, {14, "CONFIRMED: Y"},
  };
  for (const auto& [row, text] : lines)
    EXPECT_EQ(at(row, 29, static_cast<int>(text.size())), text) << testing::Dump(card);
  EXPECT_EQ(card[7][28], (Cell{'C', 7, false, 4}));
  EXPECT_EQ(card[14][51].ch, 188);
  EXPECT_EQ(card[15][52], (Cell{219, 0, false, 4}));
  EXPECT_EQ(at(21, 29, 22), kCardChoices);
  EXPECT_EQ(card[19][26].ch, 201);
  EXPECT_EQ(card[21][51].ch, 188);
  // The key screen above the card.
  EXPECT_EQ(at(1, 32, 16), "****EDIT LOG****");
  EXPECT_EQ(card[0][31], (Cell{'*', 7, false, 1}));
  // The key stays on the screen as typed, in lower case, although the search uses it upper-cased.
  EXPECT_EQ(at(4, 28, 17), "WHAT CALLSIGN? q1");
  EXPECT_EQ(card[3][42], (Cell{'q', 7, false, 4})) << "typed from column 43";
  EXPECT_EQ(card[2][25].ch, 201);
  EXPECT_EQ(card[4][53].ch, 188);
  // A tone lasts one tick of an 18.2 Hz clock, about 54,945 microseconds; the tolerance of 1
  // absorbs rounding.
  for (const auto& tone : ws.st.speaker.tones) EXPECT_NEAR(tone.length.count(), 1e6 / 18.2, 1);
}

TEST(ShowEditCard, EveryKeyButEAndXMovesOn) {
  // "\xc5" is the code of 'E' with the top bit set, so it would open the editor if that bit were
  // dropped. The extended key is there to show that a key without a plain character moves on as
  // well.
  const std::string keys[] = {"N", "n", "Z", "1", "\x1b", ScriptedKeyboard::Extended(77), "\xc5"};
  for (const std::string& key : keys) {
    WatchedStation ws(Log({"Q1A", "Q1B"}));
    ws.st.keyboard.Type("Q1\r");
    ws.st.keyboard.Press(key);
    // Pressed twice because both contacts match: once for each card.
    ws.st.keyboard.Press(key);
    ASSERT_NO_THROW(Enter(ws)) << ws.Screen();
    EXPECT_EQ(CardsShown(ws), (std::vector<std::string>{"Q1A       ", "Q1B       "}));
    EXPECT_EQ(ws.TextAt(23, 30, 19), kEndOfList) << ws.Screen();
    EXPECT_EQ(ws.LogBytes(), Log({"Q1A", "Q1B"}));
  }
}

TEST(ShowEditCard, XLeavesAtOnceWithoutTheEndPanel) {
  for (std::string key : {"X", "x"}) {
    WatchedStation ws(Log({"Q1A", "Q1B", "Q1C"}));
    // N passes the first card and X is pressed on the second, so Q1C, which also matches, must not
    // appear.
    ws.st.keyboard.Type("Q1\rN" + key);
    ASSERT_NO_THROW(Enter(ws)) << ws.Screen();
    EXPECT_EQ(CardsShown(ws), (std::vector<std::string>{"Q1A       ", "Q1B       "})) << "no card after X";
    EXPECT_EQ(ws.st.speaker.Frequencies(), (std::vector<int>{700, 1200, 700, 1200}));
    EXPECT_TRUE(LongPauses(ws).empty()) << "no end panel";
    // Cleared in the card's colours; white on blue in force for the main menu.
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(ws.TextAt(row, 1, 80), std::string(80, ' ')) << ws.Screen();
    EXPECT_EQ(ws.console.CellAt(23, 30), (Cell{' ', 7, false, 4}));
    EXPECT_EQ(ws.console.Foreground(), 7);
    EXPECT_EQ(ws.console.Background(), 1);
  }
}

TEST(EditByCallsign, AnEmptyLogShowsTheEndPanelOverTheKeyScreen) {
  WatchedStation ws;
  // Enter for the search key is the whole script: with no records there is no card to answer, and
  // the end panel waits on time, not on a key.
  ws.st.keyboard.Type("\r");
  ASSERT_NO_THROW(Enter(ws)) << ws.Screen();
  EXPECT_TRUE(ws.st.speaker.tones.empty());
  EXPECT_EQ(ws.TextAt(1, 32, 16), "****EDIT LOG****") << ws.Screen();
  EXPECT_EQ(ws.TextAt(4, 28, 15), "WHAT CALLSIGN? ");
  EXPECT_EQ(ws.TextAt(23, 30, 19), kEndOfList);
  EXPECT_EQ(ws.console.CellAt(23, 30), (Cell{'*', 7, false, 1}));
  EXPECT_EQ(ws.console.CellAt(22, 28).ch, 201);
  EXPECT_EQ(ws.console.CellAt(24, 50).ch, 188);
  EXPECT_EQ(ws.console.CellAt(25, 51), (Cell{219, 0, false, 1}));
  EXPECT_EQ(LongPauses(ws), std::vector<std::chrono::microseconds>{std::chrono::seconds(2)});
}

TEST(EditByCallsign, AfterAnEditTheNextCardAndTheEndPanelStandOnBlue) {
  WatchedStation ws(Log({"Q1A", "Q1B"}));
  // In order: search for Q1, E on the first card, item 6, the new mode and Enter, N and Enter to
  // the change question, then N on the second card.
  ws.st.keyboard.Type("Q1\rE6SSB\rN\rN");
  ASSERT_NO_THROW(Enter(ws)) << ws.Screen();
  EXPECT_EQ(CardsShown(ws), (std::vector<std::string>{"Q1A       ", "Q1B       "}));
  const Grid& second = ws.keys.screens.back();
  EXPECT_EQ(TextOf(second, 1, 1, 80), std::string(80, ' ')) << testing::Dump(second);
  EXPECT_EQ(TextOf(second, 4, 28, 15), std::string(15, ' ')) << "the key screen is gone";
  EXPECT_EQ(second[3][27], (Cell{' ', 7, false, 1}));
  // The second contact keeps CW, as the edit went to Q1A alone.
  EXPECT_EQ(TextOf(second, 13, 29, 10), "MODE: CW  ");

  EXPECT_EQ(ws.TextAt(23, 30, 19), kEndOfList) << ws.Screen();
  EXPECT_EQ(ws.TextAt(13, 29, 10), "MODE: CW  ") << "the last card stays under the end panel";
}

}  // namespace
}  // namespace duv
