// The terminal adapter in a real terminal, through the probe program: what every cell byte looks
// like, and what every key arrives as.
#include <gtest/gtest.h>

#include <map>

#include "core/cp437.h"
#include "logbook_steps.h"
#include "tmux_session.h"

namespace duv::e2e {
namespace {

using Clock = std::chrono::steady_clock;

std::unique_ptr<TmuxSession> StartProbe(const TempDir& dir, std::map<std::string, std::string> env = {}) {
  auto tm =
      std::make_unique<TmuxSession>(std::vector<std::string>{TERMINAL_PROBE}, dir.path(), std::move(env));
  if (!tm->WaitForText("READY")) ADD_FAILURE() << "the probe did not start\n" << tm->Screen();
  return tm;
}

// The cells the probe wrote: byte b at row 1 + b / 64, column 1 + b % 64.
std::string WallCell(const std::string& screen, int byte) {
  return TextIn(screen, 1 + byte / 64, 1 + byte % 64, 1);
}

TEST(TerminalAdapter, EveryCellByteShowsAsItsCodePage437Glyph) {
  TempDir dir;
  auto tm = StartProbe(dir);
  std::string screen = tm->Screen();
  for (int b = 0; b < 256; ++b)
    EXPECT_EQ(WallCell(screen, b), Cp437ToUtf8(static_cast<std::uint8_t>(b))) << "byte " << b;
  // No byte moved the cursor or cleared anything: the rows around the wall are as written.
  EXPECT_EQ(TextIn(screen, 1, 65, 16), std::string(16, ' '));
  EXPECT_EQ(TextIn(screen, 5, 1, 80), std::string(80, ' '));
  EXPECT_EQ(TextIn(screen, 6, 1, 6), "READY ");
  if (HasFailure()) ADD_FAILURE() << screen;
}

// The cells of a capture-pane -e text, with the cells drawn in the line-drawing set (between SO and
// SI) shown as the box characters that set draws.
std::string LineDrawnScreen(const std::string& captured) {
  static const std::map<char, const char*> kSet = {
      {'x', "\u2502"}, {'q', "\u2500"}, {'l', "\u250C"}, {'k', "\u2510"}, {'m', "\u2514"}, {'j', "\u2518"},
      {'t', "\u251C"}, {'u', "\u2524"}, {'v', "\u2534"}, {'w', "\u252C"}, {'n', "\u253C"}, {'a', "\u2592"},
      {'h', "\u2591"}, {'0', "\u2588"}, {'f', "\u00B0"}, {'g', "\u00B1"}, {'y', "\u2264"}, {'z', "\u2265"},
      {'{', "\u03C0"}, {'}', "\u00A3"}, {'`', "\u25C6"}, {'~', "\u00B7"}};
  std::string out;
  bool line_drawing = false;
  for (std::size_t i = 0; i < captured.size(); ++i) {
    char c = captured[i];
    if (c == 0x0E || c == 0x0F) {
      line_drawing = c == 0x0E;
    } else if (c == 0x1b) {
      i = captured.find_first_not_of("[0123456789;:", i + 1);
      if (i == std::string::npos) break;
    } else if (line_drawing && kSet.count(c)) {
      out += kSet.at(c);
    } else {
      out += c;
    }
  }
  // Rows padded to 80 cells, as Screen() gives them.
  std::string padded;
  std::size_t start = 0;
  for (int r = 0; r < 25; ++r) {
    std::size_t end = out.find('\n', start);
    std::string row =
        start < out.size() ? out.substr(start, end == std::string::npos ? end : end - start) : "";
    row += std::string(80 - std::min<std::size_t>(80, SplitUtf8(row).size()), ' ');
    padded += row + "\n";
    start = end == std::string::npos ? out.size() : end + 1;
  }
  return padded;
}

TEST(TerminalAdapter, WithoutUtf8FramesAndBlocksUseTheTerminalsLineDrawing) {
  TempDir dir;
  auto tm = StartProbe(dir, {{"LANG", "C"}, {"LC_ALL", "C"}});
  std::string screen = LineDrawnScreen(tm->ScreenWithColours());
  // Frames in the terminal's own line-drawing set.
  const std::pair<int, const char*> cases[] = {
      {186, "\u2502"}, {205, "\u2500"}, {201, "\u250C"}, {187, "\u2510"}, {200, "\u2514"}, {188, "\u2518"},
      {179, "\u2502"}, {197, "\u253C"}, {'A', "A"},      {130, "?"},      {0, " "},
  };
  for (auto [byte, shown] : cases) EXPECT_EQ(WallCell(screen, byte), shown) << "byte " << byte;
  // The full block: a blank on the block's own colour (the wall is white on black), never the
  // '#' a line-drawing set without a block shows, nor a question mark.
  EXPECT_EQ(WallCell(screen, 219), " ");
  EXPECT_EQ(tm->Styles()[219 / 64][219 % 64].background, 7);
  for (int b = 0; b < 256; ++b) EXPECT_EQ(SplitUtf8(WallCell(screen, b)).size(), 1u) << "byte " << b;
  EXPECT_EQ(TextIn(screen, 5, 1, 80), std::string(80, ' '));
  EXPECT_EQ(TextIn(screen, 6, 1, 6), "READY ");
  if (HasFailure()) ADD_FAILURE() << screen;
}

// Sends one key and waits for the probe to show it as key number `n`.
std::string Press(TmuxSession& tm, int n, const std::function<void()>& send) {
  send();
  std::string prefix = "KEY " + std::to_string(n) + ":";
  tm.WaitUntil([&](const std::string& screen) {
    return TextIn(screen, 8, 1, static_cast<int>(prefix.size())) == prefix;
  });
  std::string row = tm.TextAt(8, 1, 40);
  if (row.rfind(prefix, 0) != 0) return "(nothing)";
  std::string bytes = row.substr(prefix.size());
  while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
  return bytes;
}

TEST(TerminalAdapter, KeysArriveAsKeyTexts) {
  TempDir dir;
  auto tm = StartProbe(dir);
  const std::pair<const char*, const char*> keys[] = {
      {"Enter", " 13"},     {"Escape", " 27"},     {"BSpace", " 8"},    {"Tab", " 9"},
      {"C-c", " 3"},        {"Up", " 0 72"},       {"Down", " 0 80"},   {"Left", " 0 75"},
      {"Right", " 0 77"},   {"Home", " 0 71"},     {"End", " 0 79"},    {"PPage", " 0 73"},
      {"NPage", " 0 81"},   {"IC", " 0 82"},       {"DC", " 0 83"},     {"F1", " 0 59"},
      {"F5", " 0 63"},      {"F10", " 0 68"},      {"F11", " 0 133"},   {"F12", " 0 134"},
      {"C-Left", " 0 115"}, {"C-Right", " 0 116"}, {"C-End", " 0 117"}, {"C-Home", " 0 119"},
  };
  int n = 0;
  for (auto [name, expected] : keys) EXPECT_EQ(Press(*tm, ++n, [&] { tm->SendKey(name); }), expected) << name;
  const std::pair<const char*, const char*> typed[] = {
      {"a", " 97"}, {"Z", " 90"}, {"\u00E9", " 130"}, {"\u00C7", " 128"}};
  for (auto [text, expected] : typed)
    EXPECT_EQ(Press(*tm, ++n, [&] { tm->SendKeys(text); }), expected) << text;
  tm->SendKeys("q");
  EXPECT_EQ(tm->WaitForExit(), 0);
}

// Nothing but the display reaches the screen while it is the program's: what is written to standard
// output and error meanwhile is shown once the terminal is restored, its escape sequences made
// harmless, many lines shortened.
TEST(TerminalAdapter, StandardOutputAndErrorStayOffTheScreenAndAreShownAfterwards) {
  TempDir dir;
  auto tm = StartProbe(dir);
  for (int n = 1; n <= 12; ++n) {
    tm->SendKeys("o");
    ASSERT_TRUE(tm->WaitForText("KEY " + std::to_string(n) + ": 111")) << tm->Screen();
  }
  EXPECT_EQ(tm->Screen().find("probe"), std::string::npos) << tm->Screen();
  EXPECT_EQ(TextIn(tm->Screen(), 6, 1, 5), "READY") << tm->Screen();
  tm->SendKeys("q");
  ASSERT_EQ(tm->WaitForExit(), 0);
  const std::string after = tm->Screen();
  const std::string lines[] = {
      "duvlog: written to standard output or error during the run:",
      "  probe 1: to standard output",
      "  probe 1: to standard error \\x1B[2J",
      "  probe 5: to standard output",
      "  ... and 14 more lines",
  };
  for (const std::string& line : lines)
    EXPECT_NE(after.find(line + " "), std::string::npos) << line << "\n" << after;
  EXPECT_EQ(after.find("probe 6:"), std::string::npos) << after;
  ExpectTerminalRestored(*tm);
}

TEST(TerminalAdapter, ACharacterTheCodePageLacksArrivesAsAForeignKeyWithoutABell) {
  TempDir dir;
  auto tm = StartProbe(dir);
  EXPECT_EQ(Press(*tm, 1, [&] { tm->SendKeys("\u20AC"); }), " 0 255");
  EXPECT_EQ(Press(*tm, 2, [&] { tm->SendKeys("x"); }), " 120");
  EXPECT_EQ(tm->Bells(), 0) << "what a key means is the screen's business, not the keyboard's";
}

// The keypad and the function keys with modifiers, as tmux sends them for its key names, in
// terminals whose description curses decodes them by (xterm-256color), in one it does not
// (tmux-256color: the raw sequences), and with the keypad in numeric mode.
TEST(TerminalAdapter, KeypadAndModifiedKeysArriveAsKeyTextsInEveryKeypadMode) {
  const std::pair<const char*, const char*> keys[] = {
      {"KP0", " 48"},      {"KP1", " 49"},      {"KP2", " 50"},       {"KP3", " 51"},
      {"KP4", " 52"},      {"KP5", " 53"},      {"KP6", " 54"},       {"KP7", " 55"},
      {"KP8", " 56"},      {"KP9", " 57"},      {"KP*", " 42"},       {"KP+", " 43"},
      {"KP-", " 45"},      {"KP.", " 46"},      {"KP/", " 47"},       {"KPEnter", " 13"},
      {"S-F1", " 0 84"},   {"S-F10", " 0 93"},  {"S-F11", " 0 135"},  {"S-F12", " 0 136"},
      {"C-F1", " 0 94"},   {"C-F3", " 0 96"},   {"C-F10", " 0 103"},  {"C-F11", " 0 137"},
      {"C-F12", " 0 138"}, {"M-F1", " 0 104"},  {"M-F10", " 0 113"},  {"M-F11", " 0 139"},
      {"M-F12", " 0 140"}, {"C-S-F1", " 0 94"}, {"M-a", " 0 30"},     {"M-b", " 0 48"},
      {"M-A", " 0 30"},    {"M-z", " 0 44"},    {"M-1", " 0 120"},    {"M-Enter", " 0 28"},
      {"F1", " 0 59"},     {"Escape", " 27"},   {"C-Left", " 0 115"},
  };
  TempDir numeric_dir;
  const std::map<std::string, std::string> terminals[] = {
      {{"TERM", "xterm-256color"}}, {{"TERM", "tmux-256color"}}, NumericKeypadTerminal(numeric_dir)};
  for (const auto& env : terminals) {
    SCOPED_TRACE(env.at("TERM"));
    TempDir dir;
    auto tm = StartProbe(dir, env);
    const std::string keypad_mode = tm->Format("#{keypad_flag}");
    EXPECT_EQ(keypad_mode, "0") << "the keypad is left in numeric mode";
    int n = 0;
    for (auto [name, expected] : keys)
      EXPECT_EQ(Press(*tm, ++n, [&] { tm->SendKey(name); }), expected) << name;
    EXPECT_EQ(tm->Bells(), 0);
    tm->SendKeys("q");
    EXPECT_EQ(tm->WaitForExit(), 0);
  }
}

TEST(TerminalAdapter, EscapeAloneArrivesPromptly) {
  TempDir dir;
  auto tm = StartProbe(dir);
  double worst = 0;
  for (int n = 1; n <= 5; ++n) {
    auto sent = Clock::now();
    EXPECT_EQ(Press(*tm, n, [&] { tm->SendKey("Escape"); }), " 27");
    worst = std::max(worst, std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
  }
  // Seen through tmux and a 20 ms poll of the screen; the keyboard itself waits 25 ms plus 5 ms.
  std::printf("Escape to screen, worst of 5: %.0f ms\n", worst);
  EXPECT_LT(worst, 1000.0);
}

}  // namespace
}  // namespace duv::e2e
