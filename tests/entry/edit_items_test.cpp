/*
 * Drives the item editor through the callsign search that leads to it, with scripted keys, and
 * checks the log's bytes and the screen. A script such as K2, Enter, E, 6 finds the contact, opens
 * it for editing and picks an item; the text, Enter and an answer to the change question follow.
 * When the script runs out while the program still wants a key, ScriptExhausted is thrown, and
 * tests use that to stop at a chosen prompt. Near the end, a second writer alters the log between
 * two keys.
 */
#include "entry/edit_items.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "entry/edit_by_callsign.h"
#include "logstore/log_store.h"
#include "screen/console.h"
#include "support/watched_station.h"

namespace duv {
namespace {

using testing::RecordBytes;
using testing::TextOf;
using testing::WatchedStation;

const std::string kSelectItem = "SELECT ITEM TO EDIT";

// All fields but the call are the same in every contact, so the call alone decides which record a
// search finds: K2 matches only the second.
std::string Contact(const std::string& call) {
  return RecordBytes(call, "EM15", "03-05-1994", "09:05:07", "14.070", "CW", "Y");
}

// Three contacts and a ragged tail that no scan reads; the second contact is the one edited.
const std::string kTail = "0123456789";
std::string Fixture() { return Contact("W1AW") + Contact("K2XYZ") + Contact("W1ABC") + kTail; }

// Colour 7 on 1 is set before clearing, so a cell that was cleared and not drawn on since compares
// equal to a blank with 7 and 1, as several tests expect.
void Enter(WatchedStation& ws) {
  ws.console.SetColor(7, 1);
  ws.console.ClearScreen();
  EditByCallsign(ws.ctx);
}

// The field at `offset` of record 2 in the fixture's bytes replaced.
std::string WithSecondRecordField(std::size_t offset, const std::string& field) {
  // Records are 45 bytes, so record 2 starts at byte 45 and its mode, at offset 40, at byte 85.
  // The field must be given padded to its full width, or old characters would remain behind it.
  std::string bytes = Fixture();
  bytes.replace(45 + offset, field.size(), field);
  return bytes;
}

TEST(EditItems, StoresTheTypedTextAsTypedFittedToItsField) {
  struct Case {
    std::string item;
    std::string typed;
    std::size_t offset;
    std::string stored;
  };
  // Too long is cut and too short is padded: twelve characters typed for the call keep their first
  // ten, and an empty grid becomes five blanks. Nothing is normalised, so fm stays in small
  // letters and 3-6-94 is not rewritten as a full date.
  const Case cases[] = {
      {"1", "Q1ABCDEFGHIJ", 0, "Q1ABCDEFGH"},
      {"2", "", 10, "     "},
      {"3", "3-6-94", 15, "3-6-94    "},
      {"4", "21:00", 25, "21:00   "},
      {"5", "7.040", 33, "7.040  "},
      {"6", "fm", 40, "fm  "},
      {"7", "n", 44, "n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("item " + c.item + " typed '" + c.typed + "'");
    WatchedStation ws(Fixture());
    // The item digit takes effect without Enter; the typed text and the final N each need one.
    ws.st.keyboard.Type("K2\rE" + c.item + c.typed + "\rN\r");
    ASSERT_NO_THROW(Enter(ws)) << ws.Screen();
    const std::string bytes = ws.LogBytes();
    EXPECT_EQ(bytes.size(), Fixture().size()) << "the file keeps its length, its tail too";
    EXPECT_EQ(bytes, WithSecondRecordField(c.offset, c.stored))
        << "only the edited field of record 2 changes";
    // The ten bytes of the tail are less than a record, so the count stays at three.
    EXPECT_EQ(ws.st.log.RecordCount(), 3);
  }
}

TEST(EditItems, TheRecordIsOnDiskBeforeTheChangeQuestion) {
  WatchedStation ws(Fixture());
  // The script stops right after the text's Enter, so the file is examined while the question is
  // still unanswered.
  ws.st.keyboard.Type("K2\rE6SSB\r");
  EXPECT_THROW(Enter(ws), ScriptExhausted) << "waiting at the change question";
  EXPECT_EQ(ws.LogBytes(), WithSecondRecordField(40, "SSB ")) << ws.Screen();
  // The question fills 29 cells from column 26, to column 54, which puts the cursor at 55.
  EXPECT_EQ(ws.TextAt(3, 26, 29), "Change something else?  (Y/N)") << ws.Screen();
  EXPECT_EQ(ws.console.CursorRow(), 3);
  EXPECT_EQ(ws.console.CursorColumn(), 55) << "the answer is typed from column 55";
  EXPECT_EQ(ws.console.CellAt(2, 23).ch, 201);
  EXPECT_EQ(ws.console.CellAt(4, 57).ch, 188);
  EXPECT_EQ(ws.console.CellAt(3, 26), (Cell{'C', 7, false, 4}));
  EXPECT_EQ(ws.TextAt(12, 28, 14), "(6) MODE: SSB ") << "typed over the old content";
}

TEST(EditItems, OnlyACapitalYEditsAgain) {
  // Anything but a lone capital Y ends the editing, including YES and a Y followed by a blank
  // inside quotes.
  const std::string answers[] = {"Y", "y", "N", "YES", "", "\"Y \""};
  for (const std::string& answer : answers) {
    SCOPED_TRACE("answer '" + answer + "'");
    WatchedStation ws(Fixture());
    ws.st.keyboard.Type("K2\rE6fm\r" + answer + "\r");
    bool again = false;
    try {
      Enter(ws);
    } catch (const ScriptExhausted&) {
      again = true;
    }
    EXPECT_EQ(again, answer == "Y") << ws.Screen();
    EXPECT_EQ(ws.LogBytes(), WithSecondRecordField(40, "fm  "));
    if (again) {
      EXPECT_EQ(ws.TextAt(18, 30, 19), kSelectItem) << ws.Screen();
      EXPECT_EQ(ws.TextAt(12, 28, 14), "(6) MODE: fm  ") << "the list shows the record as it now stands";
      EXPECT_EQ(ws.TextAt(3, 26, 29), std::string(29, ' ')) << "on a cleared screen";
    } else {
      EXPECT_EQ(ws.TextAt(23, 30, 19), "****END OF LIST****") << ws.Screen();
      EXPECT_EQ(ws.TextAt(18, 30, 19), std::string(19, ' ')) << "the item editor left a cleared screen";
      EXPECT_EQ(ws.console.CellAt(10, 10), (Cell{' ', 7, false, 1}));
    }
  }
}

// The second save must build on the first: the mode from round one and the grid from round two
// both have to be in the file.
TEST(EditItems, EditsTheSameRecordAgainAfterY) {
  WatchedStation ws(Fixture());
  ws.st.keyboard.Type("K2\rE6SSB\rY\r2FN20\rN\r");
  ASSERT_NO_THROW(Enter(ws)) << ws.Screen();
  std::string expected = WithSecondRecordField(40, "SSB ");
  expected.replace(45 + 10, 5, "FN20 ");
  EXPECT_EQ(ws.LogBytes(), expected);
}

TEST(EditItems, PassesOverKeysOtherThanTheSevenDigits) {
  WatchedStation ws(Fixture());
  ws.st.keyboard.Type("K2\rE");
  for (std::string key : {"8", "0", "9", "a", "\r", "\x1b", "\xb1"}) ws.st.keyboard.Press(key);
  ws.st.keyboard.Press(ScriptedKeyboard::Extended(71));
  // If the leading zero byte were dropped, this key would pass for the digit 1 and open the
  // callsign item.
  ws.st.keyboard.Press(ScriptedKeyboard::Extended(0x31));  // a zero byte, then the code of "1"
  ws.st.keyboard.Type("6SSB\rN\r");
  ASSERT_NO_THROW(Enter(ws)) << ws.Screen();
  EXPECT_EQ(ws.LogBytes(), WithSecondRecordField(40, "SSB "));
  EXPECT_EQ(ws.st.speaker.Frequencies(), (std::vector<int>{700, 1200})) << "the card's tones only";
  EXPECT_EQ(ws.st.display.bells, 0);
  // Keys 4 to 12 are passed over: the list shows the same from the first of them to the "6".
  const auto& screens = ws.keys.screens;
  // K, 2, Enter and E have indexes 0 to 3 and the nine ignored keys 4 to 12, so index 13 belongs
  // to the 6 and must exist before it is read.
  ASSERT_GT(screens.size(), 13u);
  EXPECT_EQ(TextOf(screens[4], 18, 30, 19), kSelectItem) << testing::Dump(screens[4]);
  EXPECT_EQ(screens[13], screens[4]) << testing::Dump(screens[13]);
}

TEST(EditItems, ShowsTheNumberedItemsOfTheRecord) {
  std::string log;
  // Eleven filler contacts make Q1ABC record 12, so the number shown has two digits.
  for (int i = 1; i <= 11; ++i) log += RecordBytes("K" + std::to_string(i));
  log += Contact("Q1ABC");
  WatchedStation ws(log);
  ws.st.keyboard.Type("Q1\rE7");
  EXPECT_THROW(Enter(ws), ScriptExhausted);
  const Grid& list = ws.keys.screens.back();
  // TextOf counts rows and columns from 1, while indexing the grid directly counts from 0:
  // list[6][27] is the cell at row 7, column 28.
  const auto at = [&](int row, int column, int length) { return TextOf(list, row, column, length); };
  EXPECT_EQ(at(6, 27, 4), " 12 ") << testing::Dump(list);
  EXPECT_EQ(list[5][25].ch, 201);
  EXPECT_EQ(list[5][30].ch, 205);
  const std::tuple<int, std::string> lines[] = {
      {7, "(1) CALLSIGN: Q1ABC     "}, {8, "(2) GRID: EM15 "},         {9, "(3) DATE: 03-05-1994"},
      {10, "(4) TIME: 09:05:07"},      {11, "(5) FREQUENCY: 14.070 "}, {12, "(6) MODE: CW  "},
      {13, "(7) CONFIRMED: Y"},
  };
  for (const auto& [row, text] : lines)
    EXPECT_EQ(at(row, 28, static_cast<int>(text.size())), text) << testing::Dump(list);
  EXPECT_EQ(list[6][27], (Cell{'(', 7, false, 4}));
  EXPECT_EQ(list[13][53].ch, 188);
  EXPECT_EQ(at(18, 30, 19), kSelectItem);
  EXPECT_EQ(list[16][27].ch, 201);
  EXPECT_EQ(list[18][49].ch, 188);
  EXPECT_EQ(at(1, 32, 16), std::string(16, ' ')) << "the key screen is cleared away";
  EXPECT_EQ(list[0][0], (Cell{' ', 7, false, 1}));
  EXPECT_EQ(list[20][40], (Cell{' ', 7, false, 1})) << "the card's panels are gone";

  // Item 7's prompt is written over its label, the typing starting at column 43.
  EXPECT_EQ(ws.TextAt(13, 28, 16), "(7) CONFIRMED: Y") << ws.Screen();
  EXPECT_EQ(ws.console.CursorRow(), 13);
  // The label with its blank takes 15 cells from column 28, so typing starts at 28 + 15 = 43.
  EXPECT_EQ(ws.console.CursorColumn(), 43);
}

// Another program changes the record edited while the operator types: after `after` keys, `change`.
class ChangeMidEdit : public Keyboard {
 public:
  // The wrapped keyboard is held by reference and must outlive this object.
  ChangeMidEdit(Keyboard& keys, int after, std::function<void()> change)
      : keys_(keys), after_(after), change_(std::move(change)) {}
  std::string NextKey(std::chrono::milliseconds wait) override {
    std::string key = keys_.NextKey(wait);
    // The change is made after the key is read but before it is handed over, so it is in the file
    // before the program acts on that key. Waits that end without a key are not counted, and the
    // equality makes it happen once only.
    if (!key.empty() && ++taken_ == after_) change_();
    return key;
  }
  void DiscardPending() override { keys_.DiscardPending(); }

 private:
  Keyboard& keys_;
  int after_;
  int taken_ = 0;
  std::function<void()> change_;
};

// The fifth key, after K, 2, Enter and E, is the item digit 2, so the other program writes once
// the list is on screen and before FN99 is typed. The answer settles the grid alone; the other
// program's SSB survives either way, which shows that the stale copy of the record is not written
// back whole.
TEST(EditItems, AFieldAnotherProgramChangedMeanwhileIsTheOperatorsToChoose) {
  struct Case {
    const char* what;
    std::string answer;
    std::string saved;  // record 2 afterwards
  };
  // The other program set the grid to FN00 and the mode to SSB; the operator typed FN99 for the grid.
  const Case cases[] = {
      {"yours kept", "Y", RecordBytes("K2XYZ", "FN99", "03-05-1994", "09:05:07", "14.070", "SSB", "Y")},
      {"theirs taken", "N", RecordBytes("K2XYZ", "FN00", "03-05-1994", "09:05:07", "14.070", "SSB", "Y")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TestStation st(Fixture());
    // A second store on the same path plays the other program.
    LogStore other(PosixFiles(), LogWriter::kConfirm);
    other.OpenLog(st.log_path.string());
    ChangeMidEdit keys(st.keyboard, 5, [&] {
      ContactRecord theirs{};
      // The record's 45 bytes are copied straight over the struct, with no terminator.
      RecordBytes("K2XYZ", "FN00", "03-05-1994", "09:05:07", "14.070", "SSB", "Y")
          .copy(reinterpret_cast<char*>(&theirs), kRecordSize);
      ContactRecord shown{};
      Contact("K2XYZ").copy(reinterpret_cast<char*>(&shown), kRecordSize);
      ASSERT_EQ(other.SaveEdit(2, shown, theirs).how, LogStore::EditSaved::How::kWritten);
    });
    Console console{Devices{st.display, keys, st.clock, st.speaker}};
    Context ctx{console, st.log, st.printer};
    st.keyboard.Type("K2\rE2FN99\r" + c.answer + "\rN\r");
    console.SetColor(7, 1);
    console.ClearScreen();
    // Running out of keys is accepted here, since the checks that follow look only at the file.
    try {
      EditByCallsign(ctx);
    } catch (const ScriptExhausted&) {
    }
    const std::string bytes = st.LogBytes();
    EXPECT_EQ(bytes.substr(45, 45), c.saved);
    EXPECT_EQ(bytes.substr(0, 45), Contact("W1AW"));
    EXPECT_EQ(bytes.substr(90), Contact("W1ABC") + kTail);
  }
}

TEST(EditItems, ARecordCutAwayMeanwhileIsNeverWritten) {
  testing::TestStation st(Fixture());
  // The log shrinks to 45 bytes, exactly where record 2 would begin, so saving the edit there
  // would make the file grow again.
  ChangeMidEdit keys(st.keyboard, 5, [&] { testing::WriteFileBytes(st.log_path, Contact("W1AW")); });
  Console console{Devices{st.display, keys, st.clock, st.speaker}};
  Context ctx{console, st.log, st.printer};
  st.keyboard.Type("K2\rE2FN99\r");
  console.SetColor(7, 1);
  console.ClearScreen();
  try {
    EditByCallsign(ctx);
  } catch (const ScriptExhausted&) {
  }
  EXPECT_EQ(st.LogBytes(), Contact("W1AW")) << "no record 2 written, no empty record 1.5";
}

}  // namespace
}  // namespace duv
