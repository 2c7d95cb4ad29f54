/*
 * Checks how a screen grid becomes terminal text and how a message is broken into lines. The
 * ScreenText tests fill a blank grid, change a few cells and compare the output, both as sent, for
 * colours and character set switches, and after StripSgr, for plain characters and line ends.
 * StripSgr makes checks of its own, so a stray control byte fails the test that called it. The
 * WrapToWidth test needs no grid.
 */
#include "terminal_text/screen_text.h"

#include <gtest/gtest.h>

#include <string>

#include "core/cp437.h"

namespace duv {
namespace {

Grid BlankGrid(int fg, int bg) {
  Grid grid{};
  for (auto& row : grid)
    for (auto& cell : row)
      cell = Cell{' ', static_cast<std::uint8_t>(fg), false, static_cast<std::uint8_t>(bg)};
  return grid;
}

// The text without its SGR sequences; fails the test on any other escape or control byte.
std::string StripSgr(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == 0x1b) {
      EXPECT_EQ(text[i + 1], '[');
      std::size_t end = text.find('m', i);
      EXPECT_NE(end, std::string::npos);
      // The first character after the bracket that is neither digit nor semicolon must be the
      // final m, so a cursor movement such as ESC [ 2 J fails here.
      EXPECT_EQ(text.find_first_not_of("0123456789;", i + 2), end) << "not an SGR sequence at " << i;
      // Leaves i on the m; the loop's own increment then steps past it.
      i = end;
    } else if (c == '\r' || c == '\n') {
      out += static_cast<char>(c);
    } else {
      EXPECT_TRUE(c >= 32 && c != 127) << "control byte " << int(c) << " at " << i;
      out += static_cast<char>(c);
    }
  }
  return out;
}

TEST(ScreenText, TwentyFiveLinesWithColoursThenReset) {
  Grid grid = BlankGrid(7, 1);
  const std::string words = "READY";
  for (std::size_t i = 0; i < words.size(); ++i)
    grid[2][10 + i] = Cell{static_cast<std::uint8_t>(words[i]), 15, true, 4};
  std::string text = ScreenText(grid, true);
  // Colour numbers are the PC's, where blue is 1 and red 4; SGR has them the other way round, so
  // background 1 becomes 44 and background 4 becomes 41.
  EXPECT_EQ(text.rfind("\033[0;37;44m", 0), 0u) << "white on blue first";
  // The five cells share one sequence: bright foreground 15 is 97, and the true in the cell adds
  // the 5 for blinking.
  EXPECT_NE(text.find("\033[0;97;41;5mREADY\033[0;37;44m"), std::string::npos);
  std::string plain = StripSgr(text);
  std::size_t lines = 0;
  for (std::size_t at = plain.find("\r\n"); at != std::string::npos; at = plain.find("\r\n", at + 2)) ++lines;
  EXPECT_EQ(lines, 25u);
  // 82 is the 80 columns plus the carriage return and line feed.
  EXPECT_EQ(plain.substr(0, 82), std::string(80, ' ') + "\r\n");
  EXPECT_TRUE(text.ends_with("\033[0m\r\n"));
}

TEST(ScreenText, EveryByteIsShownAndNoneIsSentRaw) {
  Grid grid = BlankGrid(7, 0);
  // Byte 255 lands in row 3, column 15; the first row holds 0 to 79, the control codes among them.
  for (int b = 0; b < 256; ++b) grid[b / 80][b % 80].ch = static_cast<std::uint8_t>(b);
  for (bool utf8 : {true, false}) {
    std::string plain = StripSgr(ScreenText(grid, utf8));
    std::string first_row = plain.substr(0, plain.find("\r\n"));
    if (utf8) {
      std::string expected;
      for (int b = 0; b < 80; ++b) expected += Cp437ToUtf8(static_cast<std::uint8_t>(b));
      EXPECT_EQ(first_row, expected);
    } else {
      EXPECT_EQ(first_row.size(), 80u);
      for (unsigned char c : plain) EXPECT_TRUE(c < 127) << int(c);
    }
  }
}

// Outside UTF-8 the copy looks as the screen did: a shadow is a blank on black, never the '#' an
// ASCII stand-in for the block would be; frames are drawn in the terminal's line-drawing set where
// it has one, and the locale's own characters are its own bytes.
TEST(ScreenText, OutsideUtf8TheCopyShowsWhatTheScreenShowed) {
  Grid grid = BlankGrid(7, 4);
  grid[0][0].ch = 201;  // a panel's corner, its side, its top
  grid[1][0].ch = 186;
  grid[0][1].ch = 205;
  grid[0][2].ch = 205;
  grid[1][1] = Cell{219, 0, false, 4};  // a shadow cell: a full block in black on red
  grid[1][2].ch = 130;                  // é
  PlainGlyphs vt100;
  vt100.enter_line_drawing = "\x1b(0";
  vt100.leave_line_drawing = "\x1b(B";
  // Pairs of VT100 letter and byte to send, here the same: l is the corner, q the horizontal, x
  // the vertical.
  vt100.line_drawing_map = "``aaffggjjkkllmmnnooqqssttuuvvwwxx";
  PlainGlyphs latin1 = vt100;
  latin1.locale_bytes[130] = "\xe9";
  const std::pair<const char*, PlainGlyphs> terminals[] = {
      {"no line drawing, ASCII only", PlainGlyphs{}}, {"line drawing", vt100}, {"ISO-8859-1", latin1}};
  for (const auto& [name, glyphs] : terminals) {
    SCOPED_TRACE(name);
    const std::string text = ScreenText(grid, false, glyphs);
    // 40 bytes reach the third cell: in the longest case 17 for the side, 11 for the shadow, 10
    // for the colour and 1 for the letter.
    const std::string second_row = text.substr(text.find("\r\n") + 2, 40);
    EXPECT_EQ(text.find('#'), std::string::npos);
    EXPECT_NE(second_row.find("\033[0;30;40m "), std::string::npos)
        << "the shadow, a blank on black: " << second_row;
    if (glyphs.enter_line_drawing.empty()) {
      EXPECT_EQ(text.rfind("\033[0;37;41m+--", 0), 0u) << text.substr(0, 20);
    } else {
      EXPECT_EQ(text.rfind("\033[0;37;41m\x1b(0lqq\x1b(B ", 0), 0u) << text.substr(0, 20);
      EXPECT_EQ(second_row.rfind("\033[0;37;41m\x1b(0x\x1b(B", 0), 0u) << second_row;
    }
    // The m ends the colour sequence that follows the shadow, which ties the match to the cell
    // right after it.
    EXPECT_NE(second_row.find(glyphs.locale_bytes[130].empty() ? "m?" : "m\xe9"), std::string::npos)
        << second_row;
  }
}

TEST(WrapToWidth, BreaksBetweenWordsAndInsideAWordLongerThanALine) {
  using Lines = std::vector<std::string>;
  const std::string request = "Please make this window larger: the logbook needs 80 columns and 25 rows.";
  EXPECT_EQ(WrapToWidth(request, 80), Lines{request});
  // The first line is 35 characters; a space and "logbook" would make 43.
  EXPECT_EQ(WrapToWidth(request, 40),
            (Lines{"Please make this window larger: the", "logbook needs 80 columns and 25 rows."}));
  EXPECT_EQ(WrapToWidth(request, 20),
            (Lines{"Please make this", "window larger: the", "logbook needs 80", "columns and 25 rows."}));
  EXPECT_EQ(WrapToWidth("window", 4), (Lines{"wind", "ow"}));
  // Both spaces vanish at the break, with no empty line between the letters.
  EXPECT_EQ(WrapToWidth("a  b", 1), (Lines{"a", "b"}));
  EXPECT_EQ(WrapToWidth("ab cd", 2), (Lines{"ab", "cd"}));
  EXPECT_TRUE(WrapToWidth(request, 0).empty());
  EXPECT_TRUE(WrapToWidth("", 10).empty());
  for (int width = 1; width <= 80; ++width)
    for (const std::string& line : WrapToWidth(request, width))
      EXPECT_LE(line.size(), std::size_t(width)) << width;
}

}  // namespace
}  // namespace duv
