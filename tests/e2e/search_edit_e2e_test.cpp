// Finding and correcting contacts through the real program, on a log written before it starts.
#include <gtest/gtest.h>

#include <string>

#include "logbook_steps.h"
#include "tmux_session.h"

namespace duv::e2e {
namespace {

// The tests lean on this order and these values: K2XYZ is record 2, FN20 is the one grid that
// starts with FN2, and KK2AB holds "K2" away from its start.
const std::string kFixture = FixtureRecord("W1AW", "FN31", "CW") + FixtureRecord("K2XYZ", "FN20", "CW") +
                             FixtureRecord("VE3ABC", "EN93", "FT8") + FixtureRecord("KK2AB", "EM15", "CW");

// The base writes the log before tm, a member of this struct, starts the program on it.
// Destruction runs the other way, so the session goes before the base's folder.
struct Logbook : LogFolder {
  Logbook() : LogFolder(kFixture) {}

  // The count is part of the condition, so a menu showing any total but the fixture's four records
  // times out.
  bool AtMainMenu() {
    return tm.WaitUntil([](const std::string& screen) {
      return screen.find("CHOOSE YOUR OPTIONS") != std::string::npos &&
             screen.find("4  RECORD'S") != std::string::npos;
    });
  }

  // The e2e:: is needed: inside the struct this member hides the free function of the same name.
  void Answer(const std::string& prompt, const std::string& line) { e2e::Answer(tm, prompt, line); }

  TmuxSession tm{{DUVLOG_BINARY}, dir.path()};
};

TEST(SearchAndEdit, FindsAContactByAMiddlePieceOfItsCallsign) {
  Logbook book;
  ASSERT_TRUE(book.AtMainMenu()) << book.tm.Screen();
  book.tm.SendKeys("2");
  book.Answer("ENTER CALLSIGN TO BE FOUND? ", "2xy");
  ASSERT_TRUE(book.tm.WaitForText("Press any key to continue...")) << book.tm.Screen();
  // The number in the card's top border is the record's place in the log, 2 for K2XYZ.
  EXPECT_EQ(book.tm.TextAt(9, 26, 4), "\u2554 2 ") << book.tm.Screen();
  EXPECT_EQ(book.tm.TextAt(10, 28, 20), "CALLSIGN: K2XYZ     ");
  EXPECT_EQ(book.tm.TextAt(11, 28, 11), "GRID: FN20 ");
  EXPECT_EQ(book.tm.TextAt(4, 20, 31), "ENTER CALLSIGN TO BE FOUND? 2xy")
      << "the key panel stays above the card";
  // An arrow key reaches the program as a sequence of several bytes. All of them must count as the
  // one key, or the rest would spill into the next question.
  book.tm.SendKey("Right");
  book.Answer("Find More (Y/N)?", "n");
  EXPECT_TRUE(book.AtMainMenu()) << book.tm.Screen();
  EXPECT_EQ(book.LogBytes(), kFixture);
}

TEST(SearchAndEdit, ChecksAWorkedAndAnUnworkedGrid) {
  Logbook book;
  ASSERT_TRUE(book.AtMainMenu()) << book.tm.Screen();
  book.tm.SendKeys("3");
  book.Answer("ENTER GRID SQUARE WORKED? ", "fn2");
  ASSERT_TRUE(book.tm.WaitForText("Find more Grids (Y/N)?")) << book.tm.Screen();
  EXPECT_EQ(book.tm.TextAt(13, 24, 13), " Found -- FN2") << book.tm.Screen();
  EXPECT_EQ(book.tm.TextAt(12, 24, 13), "End of search") << "the other three grids";
  book.Answer("Find more Grids (Y/N)?", "y");

  // Waiting for the old question to vanish as well keeps the next answer from being typed into a
  // screen not yet redrawn.
  ASSERT_TRUE(book.tm.WaitUntil([](const std::string& screen) {
    return screen.find("ENTER GRID SQUARE WORKED? ") != std::string::npos &&
           screen.find("Would You like to") == std::string::npos;
  })) << book.tm.Screen();
  book.Answer("ENTER GRID SQUARE WORKED? ", "JO22");
  ASSERT_TRUE(book.tm.WaitForText("Find more Grids (Y/N)?")) << book.tm.Screen();
  // Fifteen blanks where " Found -- FN2" stood show that the earlier hit was cleared and JO22
  // matched nothing.
  EXPECT_EQ(book.tm.TextAt(13, 24, 15), std::string(15, ' ')) << book.tm.Screen();
  EXPECT_EQ(book.tm.TextAt(12, 24, 13), "End of search");
  book.Answer("Find more Grids (Y/N)?", "n");
  EXPECT_TRUE(book.AtMainMenu()) << book.tm.Screen();
  EXPECT_EQ(book.LogBytes(), kFixture);
}

TEST(SearchAndEdit, AnEditedModeShowsInANewSearchAndOnlyThatRecordChanges) {
  Logbook book;
  ASSERT_TRUE(book.AtMainMenu()) << book.tm.Screen();
  book.tm.SendKeys("1");
  ASSERT_TRUE(book.tm.WaitForText("(2) Edit Existing Data")) << book.tm.Screen();
  book.tm.SendKeys("2");
  book.Answer("WHAT CALLSIGN? ", "k2");
  ASSERT_TRUE(book.tm.WaitForText("'E'dit  'N'ext  e'X'it")) << book.tm.Screen();
  EXPECT_EQ(book.tm.TextAt(8, 29, 20), "CALLSIGN: K2XYZ     ") << book.tm.Screen();
  book.tm.SendKeys("e");
  ASSERT_TRUE(book.tm.WaitForText("SELECT ITEM TO EDIT")) << book.tm.Screen();
  book.tm.SendKeys("6");
  book.Answer("(6) MODE: ", "ssb");
  ASSERT_TRUE(book.tm.WaitForText("Change something else?  (Y/N)")) << book.tm.Screen();

  std::string expected = kFixture;
  // Records are 45 bytes, so the second starts at 45. Its mode follows callsign 10, grid 5, date
  // 10, time 8 and frequency 7, at offset 40, and fills 4 bytes, blank padded. The case stays as
  // typed.
  expected.replace(45 + 40, 4, "ssb ");
  EXPECT_EQ(book.LogBytes(), expected) << "on disk before the question is answered";
  book.tm.SendKeys("N");
  book.tm.SendKey("Enter");
  // No key for the next record is sent, so the list has to end by itself although KK2AB also
  // contains "K2".
  ASSERT_TRUE(book.tm.WaitForText("****END OF LIST****")) << book.tm.Screen();
  ASSERT_TRUE(book.AtMainMenu()) << book.tm.Screen();

  book.tm.SendKeys("2");
  book.Answer("ENTER CALLSIGN TO BE FOUND? ", "K2XYZ");
  ASSERT_TRUE(book.tm.WaitForText("Press any key to continue...")) << book.tm.Screen();
  EXPECT_EQ(book.tm.TextAt(15, 28, 10), "MODE: ssb ") << book.tm.Screen();
  book.tm.SendKeys(" ");
  book.Answer("Find More (Y/N)?", "N");
  ASSERT_TRUE(book.AtMainMenu()) << book.tm.Screen();

  book.tm.SendKeys("5");
  EXPECT_EQ(book.tm.WaitForExit(std::chrono::seconds(15)), 0) << book.tm.Screen();
  EXPECT_EQ(book.LogBytes(), expected);
}

}  // namespace
}  // namespace duv::e2e
