/*
 * Drives the logbook through a tmux pane and judges it from the screen text, the pane's modes and
 * the exit status. The larger steps build on smaller ones: a contact is entered by opening the
 * form from the main menu, then answering its prompts in order. Each step waits for expected text
 * before typing, so keys are not sent ahead of the screen that reads them. The rest builds
 * terminal descriptions and log bytes for tests to start from.
 */
#include "logbook_steps.h"

#include <gtest/gtest.h>

#include <regex>

namespace duv::e2e {

namespace {

std::string RegexEscaped(const std::string& text) {
  // In the replacement, $& stands for the matched character, so "(1)" becomes "\(1\)" and matches
  // literally.
  static const std::regex kSpecial(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(text, kSpecial, R"(\$&)");
}

}  // namespace

bool IsClock(const std::string& text) {
  // Checks shape rather than range: 29:59:59 passes, 9:05:07 does not.
  static const std::regex kClock("[0-2][0-9]:[0-5][0-9]:[0-5][0-9]");
  return std::regex_match(text, kClock);
}

bool MenuShown(const std::string& screen) {
  return screen.find("RECORD'S") != std::string::npos &&
         screen.find("CHOOSE YOUR OPTIONS") != std::string::npos && IsClock(TextIn(screen, 20, 61, 8));
}

void Answer(TmuxSession& tm, const std::string& prompt, const std::string& answer) {
  // A failed ASSERT returns from this function only, which is why callers that go on afterwards
  // check HasFatalFailure.
  ASSERT_TRUE(tm.WaitForText(prompt)) << "waiting for " << prompt << "\n" << tm.Screen();
  tm.SendKeys(answer);
  tm.SendKey("Enter");
}

void OpenTheListingsChoice(TmuxSession& tm, int records) {
  ASSERT_TRUE(tm.WaitForText(std::to_string(records) + "  RECORD'S")) << tm.Screen();
  tm.SendKeys("4");
  ASSERT_TRUE(tm.WaitForText("OUTPUT to SCREEN or PRINTER  (S/P)")) << tm.Screen();
}

void PrintToTheFirstPageQuestion(TmuxSession& tm, int records) {
  OpenTheListingsChoice(tm, records);
  if (::testing::Test::HasFatalFailure()) return;
  tm.SendKeys("P");
  ASSERT_TRUE(tm.WaitForText("Print next page (Y/N)?")) << tm.Screen();
}

void OpenNewContactForm(TmuxSession& tm) {
  ASSERT_TRUE(tm.WaitUntil(MenuShown)) << tm.Screen();
  tm.SendKeys("1");
  ASSERT_TRUE(tm.WaitForText("(1) Add New Data")) << tm.Screen();
  tm.SendKeys("1");
  ASSERT_TRUE(tm.WaitForText(kFormPrompts[0])) << tm.Screen();
}

void AnswerForm(TmuxSession& tm, const std::vector<std::string>& answers, std::size_t first) {
  // Keeps the loop inside the seven prompts: first = 5 with two answers fits, with three it fails
  // before anything is typed.
  ASSERT_LE(first + answers.size(), std::size(kFormPrompts)) << "more answers than prompts";
  for (std::size_t i = 0; i < answers.size(); ++i) {
    Answer(tm, kFormPrompts[first + i], answers[i]);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

void EnterContact(TmuxSession& tm, const std::vector<std::string>& answers) {
  OpenNewContactForm(tm);
  if (::testing::Test::HasFatalFailure()) return;
  AnswerForm(tm, answers);
}

bool ReportShown(const std::string& screen, const std::string& message) {
  // The message is escaped because it is plain text inside a pattern. Blanks may follow the
  // address, but a newline must end the line.
  return std::regex_search(screen, std::regex("(^|\n)" + RegexEscaped(message) +
                                              " in module DUVLOG   at address [0-9A-F]{4}:[0-9A-F]{4} *\n"));
}

std::optional<int> PressUntilExit(TmuxSession& tm, std::string_view key, std::chrono::milliseconds each) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    tm.SendKey(key);
    // This wait also paces the key presses. The deadline is checked only between presses, so the
    // last wait may run past it.
    if (auto status = tm.WaitForExit(each)) return status;
  }
  return std::nullopt;
}

std::string TerminalModes(TmuxSession& tm) { return ShellOutput("stty -a -F " + tm.Format("#{pane_tty}")); }

void ExpectTerminalRestored(TmuxSession& tm) {
  EXPECT_EQ(tm.Format("#{cursor_flag}"), "1");
  EXPECT_EQ(tm.Format("#{alternate_on}"), "0");
  // The added blank lets a mode at the very start match too. Requiring a separator on both sides
  // keeps "-echo" (off) and "echoe" from passing as "echo".
  const std::string modes = " " + TerminalModes(tm);
  EXPECT_TRUE(std::regex_search(modes, std::regex("[ ;]echo[ ;\n]"))) << modes;
  EXPECT_TRUE(std::regex_search(modes, std::regex("[ ;]icanon[ ;\n]"))) << modes;
}

std::map<std::string, std::string> CompiledTerminal(const TempDir& dir, const std::string& name,
                                                    const std::string& entries) {
  const auto source = dir.path() / (name + ".src");
  const auto terminfo = dir.path() / "terminfo";
  WriteFileBytes(source, name + "|a terminal of the tests' own,\n\t" + entries + "\n");
  // Option -x keeps capabilities outside the standard set, such as Ss and Se. Any output, even a
  // warning, fails the test.
  const std::string output = ShellOutput("tic -x -o '" + terminfo.string() + "' '" + source.string() + "'");
  EXPECT_EQ(output, "") << "tic could not compile " << source;
  return {{"TERM", name}, {"TERMINFO", terminfo.string()}};
}

std::map<std::string, std::string> NumericKeypadTerminal(const TempDir& dir) {
  // Entries before use= take precedence over the inherited ones, so these must come first.
  return CompiledTerminal(dir, "duv-numeric-keypad", "smkx=\\E[?1h, rmkx=\\E[?1l, use=xterm-256color,");
}

std::map<std::string, std::string> ShapelessCursorTerminal(const TempDir& dir) {
  // A trailing @ cancels a capability that use= would otherwise bring in.
  return CompiledTerminal(dir, "duv-shapeless-cursor", "Ss@, Se@, use=xterm-256color,");
}

std::string LetterRecords(std::size_t count) {
  std::string bytes;
  // The letters run on across records: 45 mod 26 is 19, so the second record starts with T, not A.
  for (std::size_t i = 0; i < count * kRecordBytes; ++i) bytes += static_cast<char>('A' + i % 26);
  return bytes;
}

std::string EveryByteLog() {
  std::string log;
  // Since 45 is odd, each column of a record meets all 256 values over the 256 records.
  for (std::size_t i = 0; i < 256 * kRecordBytes; ++i) log += static_cast<char>(i % 256);
  return log;
}

std::string ContactRecord(const std::string& call, const std::string& grid, const std::string& date,
                          const std::string& time, const std::string& mhz, const std::string& mode,
                          const std::string& confirmed) {
  auto fit = [](std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
  };
  // The widths add up to kRecordBytes, which puts the date at offset 15 and the time at 25.
  return fit(call, 10) + fit(grid, 5) + fit(date, 10) + fit(time, 8) + fit(mhz, 7) + fit(mode, 4) +
         fit(confirmed, 1);
}

std::string FixtureRecord(const std::string& call, const std::string& grid, const std::string& mode) {
  return ContactRecord(call, grid, "03-05-1994", "09:05:07", "14.070", mode, "Y");
}

}  // namespace duv::e2e
