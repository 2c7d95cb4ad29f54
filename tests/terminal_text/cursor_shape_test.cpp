#include "terminal_text/cursor_shape.h"

#include <gtest/gtest.h>

namespace duv {
namespace {

TEST(CursorShapes, FromTheDescriptionOrForTerminalsKnownToTakeThem) {
  struct Case {
    const char* term;
    const char* ss_block;
    const char* ss_underline;
    const char* se;
    CursorShapes expected;
  };
  const CursorShapes none{};
  const CursorShapes decscusr{"\x1b[1 q", "\x1b[3 q", "\x1b[0 q"};
  const Case cases[] = {
      // The description names them: its own strings, its own reset, but never a steady block for
      // a reset (xterm's Se): the terminal's own default shape instead.
      {"xterm-256color", "\x1b[1 q", "\x1b[3 q", "\x1b[2 q", {"\x1b[1 q", "\x1b[3 q", "\x1b[0 q"}},
      {"some-terminal", "<block>", "<underline>", "<reset>", {"<block>", "<underline>", "<reset>"}},
      // Shapes but no reset: the terminal's default shape back.
      {"some-terminal", "<block>", "<underline>", "", {"<block>", "<underline>", "\x1b[0 q"}},
      // No capability, but a family that takes DECSCUSR.
      {"xterm", "", "", "", decscusr},
      {"tmux-256color", "", "", "", decscusr},
      {"rxvt-unicode-256color", "", "", "", decscusr},
      {"foot", "", "", "", decscusr},
      {"st-256color", "", "", "", decscusr},
      {"vte-256color", "", "", "<reset>", {"\x1b[1 q", "\x1b[3 q", "<reset>"}},
      {"vte-256color", "\x1b[1 q", "\x1b[3 q", "\x1b[1 q", {"\x1b[1 q", "\x1b[3 q", "\x1b[0 q"}},
      {"alacritty", "\x1b[1 q", "\x1b[3 q", "\x1b[0 q", {"\x1b[1 q", "\x1b[3 q", "\x1b[0 q"}},
      {"some-terminal", "<block>", "<underline>", "\x1b[ q", {"<block>", "<underline>", "\x1b[ q"}},
      // Neither: no shapes, curs_set serves.
      {"linux", "", "", "", none},
      {"screen-256color", "", "", "", none},
      {"vt100", "", "", "", none},
      {"stupid", "", "", "", none},
      {"xtermish", "", "", "", none},
      {"some-terminal", "<block>", "", "<reset>", none},
  };
  for (const Case& c : cases) {
    CursorShapes got = ChooseCursorShapes(c.term, c.ss_block, c.ss_underline, c.se);
    EXPECT_EQ(got.block, c.expected.block) << c.term;
    EXPECT_EQ(got.underline, c.expected.underline) << c.term;
    EXPECT_EQ(got.reset, c.expected.reset) << c.term;
    EXPECT_EQ(got.available(), !c.expected.block.empty()) << c.term;
  }
}

TEST(CursorShapes, UnderGnuScreenNoneWhateverTheDescriptionSays) {
  for (const char* term : {"screen", "screen.xterm-256color", "xterm-256color"})
    EXPECT_FALSE(ChooseCursorShapes(term, "\x1b[1 q", "\x1b[3 q", "\x1b[2 q", true).available()) << term;
}

}  // namespace
}  // namespace duv
