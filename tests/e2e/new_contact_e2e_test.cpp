// Entering contacts through the real program: main menu "1", then "1", the seven answers typed.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "logbook_steps.h"
#include "tmux_session.h"

namespace duv::e2e {
namespace {

struct Logbook : LogFolder {
  // The base class is built first, so the folder exists when the program starts in it, and it is
  // removed only after the session is gone.
  TmuxSession tm{{DUVLOG_BINARY}, dir.path()};

  // From the main menu to the first prompt of the new-contact form.
  void OpenForm() { OpenNewContactForm(tm); }

  // This member hides the free function of the same name, hence the e2e:: in the call.
  void Answer(const std::string& prompt, const std::string& answer) { e2e::Answer(tm, prompt, answer); }

  // The answers to the form's prompts from the `first` one on.
  void AnswerForm(const std::vector<std::string>& answers, std::size_t first = 0) {
    e2e::AnswerForm(tm, answers, first);
  }

  // Waits for the options, then polls the 12 cells from row 20, column 8, because the count may be
  // painted later. The expected text must fill all 12, as " 1  RECORD'S" does.
  bool MainMenuCounts(const std::string& count) {
    return tm.WaitUntil([](const std::string& screen) {
      return screen.find("CHOOSE YOUR OPTIONS") != std::string::npos;
    }) && tm.WaitUntil([&](const std::string&) { return tm.TextAt(20, 8, 12) == count; });
  }
};

TEST(NewContact, TwoContactsAreStoredUpperCasedAndCounted) {
  Logbook book;
  book.OpenForm();
  book.AnswerForm({"k1abc", "fn42", "12-24-1994", "21:05:00", "14.074", "ft8", "y"});
  EXPECT_TRUE(book.tm.WaitForText("Saving Data....(RECORD # 1 )")) << book.tm.Screen();
  EXPECT_TRUE(book.MainMenuCounts(" 1  RECORD'S")) << book.tm.Screen();

  book.OpenForm();
  // Three answers leave the form at the time prompt, so the default date can be read before the
  // call with first = 3 goes on from there.
  book.AnswerForm({"w1aw", "", ""});
  // The default date shows where a typed one would stand.
  ASSERT_TRUE(book.tm.WaitForText("Enter Time (ENTER FOR ")) << book.tm.Screen();
  // Only the shape is checked, since the default date is not known beforehand.
  EXPECT_TRUE(std::regex_match(book.tm.TextAt(8, 54, 10), std::regex(R"(\d\d-\d\d-\d{4})")))
      << book.tm.Screen();
  book.AnswerForm({"", "", "", ""}, 3);
  EXPECT_TRUE(book.tm.WaitForText("Saving Data....(RECORD # 2 )")) << book.tm.Screen();
  EXPECT_TRUE(book.MainMenuCounts(" 2  RECORD'S")) << book.tm.Screen();

  std::string bytes = book.LogBytes();
  // Fatal, because the substr calls below throw if they start past the end of a shorter log.
  ASSERT_EQ(bytes.size(), 90u);
  EXPECT_EQ(bytes.substr(0, 45), "K1ABC     FN42 12-24-199421:05:0014.074 FT8 Y");
  // The second record starts at byte 45: callsign and grid take 15 bytes, date and time the 18
  // from byte 60, and the last three fields the 12 from byte 78. Empty answers give blanks except
  // in date and time, which are filled in.
  EXPECT_EQ(bytes.substr(45, 15), "W1AW           ");
  EXPECT_TRUE(std::regex_match(bytes.substr(60, 18), std::regex(R"(\d\d-\d\d-\d{4}\d\d:\d\d:\d\d)")))
      << bytes.substr(60, 18);
  EXPECT_EQ(bytes.substr(78), std::string(12, ' '));
}

TEST(NewContact, ALineWithACommaIsAskedAgain) {
  Logbook book;
  book.OpenForm();
  book.Answer("Enter Call Sign ? ", "k1abc, w1aw");
  ASSERT_TRUE(book.tm.WaitForText("Redo from start")) << book.tm.Screen();
  EXPECT_EQ(book.tm.TextAt(5, 1, 15), "Redo from start");
  // The question comes back as a bare "? " without its prompt, so the new answer is typed directly
  // and not through Answer.
  EXPECT_EQ(book.tm.TextAt(6, 1, 2), "? ");
  book.tm.SendKeys("k1abc");
  ASSERT_TRUE(book.tm.WaitForText("? k1abc")) << book.tm.Screen();
  EXPECT_EQ(book.tm.TextAt(6, 1, 8), "? k1abc ");
  book.tm.SendKey("Enter");
  // The callsign is already given, so the form goes on at index 1 with six empty answers.
  book.AnswerForm({"", "", "", "", "", ""}, 1);
  EXPECT_TRUE(book.MainMenuCounts(" 1  RECORD'S")) << book.tm.Screen();
  // The first 15 bytes are callsign and grid, which shows that nothing of the refused line was
  // kept.
  EXPECT_EQ(book.LogBytes().substr(0, 15), "K1ABC          ");
}

TEST(NewContact, CtrlCWhileTypingEndsWithoutSaving) {
  Logbook book;
  book.OpenForm();
  book.Answer("Enter Call Sign ? ", "k1abc");
  ASSERT_TRUE(book.tm.WaitForText("Enter Grid Square ? ")) << book.tm.Screen();
  // No Enter follows, so Ctrl-C arrives in the middle of a line, after one field has already been
  // answered.
  book.tm.SendKeys("fn4");
  ASSERT_TRUE(book.tm.WaitForText("? fn4")) << book.tm.Screen();
  book.tm.SendKey("C-c");
  ASSERT_TRUE(book.tm.WaitForText("? fn4*Break*")) << book.tm.Screen();
  ASSERT_TRUE(book.tm.WaitForText("Hit any key to return to system")) << book.tm.Screen();
  // Keys pressed in the first moments of the notice are discarded: press until one is taken.
  EXPECT_EQ(PressUntilExit(book.tm, "x", 500ms), 1) << book.tm.Screen();
  // The callsign was complete by then, so an empty log shows that answers are not written one by
  // one.
  EXPECT_EQ(book.LogBytes(), "");
}

}  // namespace
}  // namespace duv::e2e
