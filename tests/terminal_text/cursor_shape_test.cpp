#include "terminal_text/cursor_shape.h"

#include <gtest/gtest.h>

namespace duv {
namespace {

TEST(CursorShapes, OnlyWhereTheTerminalsOwnShapeCanBeGivenBack) {
  struct Case {
    const char* term;
    const char* ss_block;
    const char* ss_underline;
    const char* se;
    std::optional<int> reported;
    CursorShapes expected;
  };
  const CursorShapes none{};
  const Case cases[] = {
      // The terminal reported its style: that style back, whatever the description says.
      {"xterm-256color", "\x1b[1 q", "\x1b[3 q", "\x1b[2 q", 4, {"\x1b[1 q", "\x1b[3 q", "\x1b[4 q"}},
      {"xterm-256color", "\x1b[1 q", "\x1b[3 q", "\x1b[2 q", 0, {"\x1b[1 q", "\x1b[3 q", "\x1b[0 q"}},
      {"foot", "", "", "", 6, {"\x1b[1 q", "\x1b[3 q", "\x1b[6 q"}},
      {"some-terminal", "<block>", "<underline>", "<reset>", 2, {"<block>", "<underline>", "\x1b[2 q"}},
      // No report: the description's reset Se, as it is (st's and xterm's steady block, VTE's
      // blinking one).
      {"st-256color", "\x1b[1 q", "\x1b[3 q", "\x1b[2 q", {}, {"\x1b[1 q", "\x1b[3 q", "\x1b[2 q"}},
      {"vte-256color", "\x1b[1 q", "\x1b[3 q", "\x1b[1 q", {}, {"\x1b[1 q", "\x1b[3 q", "\x1b[1 q"}},
      {"some-terminal", "<block>", "<underline>", "<reset>", {}, {"<block>", "<underline>", "<reset>"}},
      {"tmux-256color", "", "", "<reset>", {}, {"\x1b[1 q", "\x1b[3 q", "<reset>"}},
      // Neither a report nor Se: the shape is left alone (DECSCUSR 0 is a blinking block to
      // rxvt-unicode), even in a family that takes DECSCUSR.
      {"rxvt-unicode-256color", "", "", "", {}, none},
      {"xterm-kitty", "", "", "", {}, none},
      {"some-terminal", "<block>", "<underline>", "", {}, none},
      // A terminal that cannot be told shapes, whatever it answered.
      {"linux", "", "", "", {}, none},
      {"linux", "", "", "", 2, none},
      {"screen-256color", "", "", "", {}, none},
      {"xtermish", "", "", "<reset>", 2, none},
      {"some-terminal", "<block>", "", "<reset>", 2, none},
  };
  for (const Case& c : cases) {
    CursorShapes got = ChooseCursorShapes(c.term, c.ss_block, c.ss_underline, c.se, false, c.reported);
    EXPECT_EQ(got.block, c.expected.block) << c.term;
    EXPECT_EQ(got.underline, c.expected.underline) << c.term;
    EXPECT_EQ(got.reset, c.expected.reset) << c.term;
    EXPECT_EQ(got.available(), !c.expected.block.empty()) << c.term;
  }
}

// The terminals that are asked for their style: those whose description names shapes, and the
// families that take DECSCUSR without it.
TEST(CursorShapes, WhoMayTakeShapes) {
  EXPECT_TRUE(MayTakeCursorShapes("xterm-256color", "\x1b[1 q", "\x1b[3 q", false));
  EXPECT_TRUE(MayTakeCursorShapes("some-terminal", "<block>", "<underline>", false));
  for (const char* term : {"rxvt-unicode-256color", "xterm-kitty", "foot", "st"})
    EXPECT_TRUE(MayTakeCursorShapes(term, "", "", false)) << term;
  for (const char* term : {"linux", "screen-256color", "vt100", "xtermish"})
    EXPECT_FALSE(MayTakeCursorShapes(term, "", "", false)) << term;
  EXPECT_FALSE(MayTakeCursorShapes("some-terminal", "<block>", "", false));
}

TEST(CursorShapes, UnderGnuScreenNoneWhateverTheDescriptionSays) {
  for (const char* term : {"screen", "screen.xterm-256color", "xterm-256color"}) {
    EXPECT_FALSE(MayTakeCursorShapes(term, "\x1b[1 q", "\x1b[3 q", true)) << term;
    EXPECT_FALSE(ChooseCursorShapes(term, "\x1b[1 q", "\x1b[3 q", "\x1b[2 q", true, 2).available()) << term;
  }
}

TEST(CursorStyleReply, TheReportedStyleTheEndOfTheAnswersAndWhateverElseCame) {
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<int> style;
    bool complete;
    std::string other;
  };
  const Case cases[] = {
      {"xterm: a report, then DA1", "\x1bP1$r4 q\x1b\\\x1b[?64;1;2c", 4, true, ""},
      {"a style of two digits", "\x1bP1$r12 q\x1b\\\x1b[?1;2c", 12, true, ""},
      {"no DECRQSS: DA1 alone (rxvt-unicode, st, tmux)", "\x1b[?1;2c", std::nullopt, true, ""},
      {"the console's DA1", "\x1b[?6c", std::nullopt, true, ""},
      {"an invalid request answered", "\x1bP0$r\x1b\\\x1b[?62c", std::nullopt, true, ""},
      {"the report without DA1 yet", "\x1bP1$r2 q\x1b\\", 2, false, ""},
      {"half a report", "\x1bP1$r2", std::nullopt, false, ""},
      {"nothing yet", "", std::nullopt, false, ""},
      {"keys typed around the answers", "a\x1bP1$r3 q\x1b\\b\x1b[?1;2cc", 3, true, "abc"},
      {"a cursor key is no answer", "\x1b[A\x1b[?1;2c", std::nullopt, true, "\x1b[A"},
  };
  for (const Case& c : cases) {
    const CursorStyleReply reply = ReadCursorStyleReply(c.bytes);
    EXPECT_EQ(reply.style, c.style) << c.what;
    EXPECT_EQ(reply.complete, c.complete) << c.what;
    EXPECT_EQ(reply.other, c.other) << c.what;
  }
}

}  // namespace
}  // namespace duv
