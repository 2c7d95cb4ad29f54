// The worked-before line through the real program: off (no settings file, or the key off) the
// new-contact form is the same screen cell for cell and colour for colour; on, row 6 tells what the
// log knows of the call, on the country file the hamradio-files package installs.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "logbook_steps.h"
#include "tmux_session.h"

namespace duv::e2e {
namespace {

std::string Fixture() {
  return ContactRecord("K1ABC", "FN42", "03-01-2026", "12:00:00", "7.074", "FT8", "Y") +
         ContactRecord("K1ABC", "FN42", "03-02-2026", "13:00:00", "14.200", "SSB", "N") +
         ContactRecord("K1ABC/P", "FN43", "03-03-2026", "14:10:00", "14.030", "CW", " ");
}

struct Logbook : LogFolder {
  explicit Logbook(const char* settings) : LogFolder(Fixture()) {
    std::filesystem::create_directories(config.path() / "duvlog");
    if (settings != nullptr) WriteFileBytes(config.path() / "duvlog" / "duvlog.conf", settings);
  }
  TempDir config{"duv-config"};
  TmuxSession tm{{DUVLOG_BINARY}, dir.path(), {{"XDG_CONFIG_HOME", config.path().string()}}};
};

// The screen with its colours at the grid prompt and at the confirmation prompt, the clock's
// seconds in the time prompt masked (two runs do not start in the same second).
std::vector<std::string> FormCaptures(const char* settings) {
  Logbook book(settings);
  OpenNewContactForm(book.tm);
  std::vector<std::string> captures;
  AnswerForm(book.tm, {"k1abc"});
  EXPECT_TRUE(book.tm.WaitForText("Enter Grid Square ? ")) << book.tm.Screen();
  captures.push_back(book.tm.ScreenWithColours());
  AnswerForm(book.tm, {"fn42", "03-04-2026", "10:00:00", "14.195", "ssb"}, 1);
  EXPECT_TRUE(book.tm.WaitForText("CONFIRMED? ")) << book.tm.Screen();
  captures.push_back(
      std::regex_replace(book.tm.ScreenWithColours(), std::regex(R"(\d\d:\d\d:\d\d\))"), "hh:mm:ss)"));
  EXPECT_EQ(book.tm.Bells(), 0);
  return captures;
}

TEST(WorkedBefore, OffTheFormIsTheSameScreenAsWithoutASettingsFile) {
  const std::vector<std::string> without = FormCaptures(nullptr);
  EXPECT_EQ(FormCaptures("worked-before = off\n"), without);
  EXPECT_EQ(FormCaptures("worked-before-calls = base\n"), without);
  ASSERT_EQ(without.size(), 2u);
  EXPECT_EQ(without[1].find("United States"), std::string::npos);
}

TEST(WorkedBefore, OnRowSixTellsTheStationsHistoryThenTheDuplicate) {
  Logbook book("worked-before = on\n");
  OpenNewContactForm(book.tm);
  AnswerForm(book.tm, {"k1abc"});
  ASSERT_TRUE(book.tm.WaitForText("Enter Grid Square ? ")) << book.tm.Screen();
  ASSERT_TRUE(book.tm.WaitForText("United States of America: 2 QSOs")) << book.tm.Screen();
  EXPECT_EQ(book.tm.TextAt(6, 2, 75),
            "United States of America: 2 QSOs, last 03-02-2026 20m SSB N; 40m 20m; 1 cfm");
  AnswerForm(book.tm, {"fn42", "03-04-2026", "10:00:00", "14.195", "ssb"}, 1);
  ASSERT_TRUE(book.tm.WaitForText("DUPE 20m SSB")) << book.tm.Screen();
  EXPECT_TRUE(book.tm.WaitForBells(1)) << "a duplicate sounds its tone";
  AnswerForm(book.tm, {"y"}, 6);
  ASSERT_TRUE(book.tm.WaitUntil(MenuShown)) << book.tm.Screen();
  EXPECT_EQ(book.LogBytes(),
            Fixture() + ContactRecord("K1ABC", "FN42", "03-04-2026", "10:00:00", "14.195", "SSB", "Y"));
}

}  // namespace
}  // namespace duv::e2e
