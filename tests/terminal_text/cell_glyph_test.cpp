#include "terminal_text/cell_glyph.h"

#include <gtest/gtest.h>

#include <string>

namespace duv {
namespace {

using Kind = TerminalGlyph::Kind;

TEST(GlyphForCell, InUtf8EveryByteIsItsCodePage437Character) {
  for (int b = 0; b < 256; ++b) {
    TerminalGlyph glyph = GlyphForCell(static_cast<std::uint8_t>(b), true);
    EXPECT_EQ(glyph.kind, Kind::Unicode) << b;
    EXPECT_GE(glyph.ch, 0x20u) << b;
    EXPECT_FALSE(glyph.ch >= 0x7F && glyph.ch <= 0x9F) << b;
  }
  EXPECT_EQ(GlyphForCell(201, true).ch, std::uint32_t{U'\u2554'});
  EXPECT_EQ(GlyphForCell(0, true).ch, std::uint32_t{U' '});
  EXPECT_EQ(GlyphForCell(7, true).ch, std::uint32_t{U'\u2022'});
}

TEST(GlyphForCell, WithoutUtf8ItIsAsciiOrLineDrawing) {
  const std::string keys = "xqlkmjtuwvn0haf gyz{}`~-.,+";
  for (int b = 0; b < 256; ++b) {
    TerminalGlyph glyph = GlyphForCell(static_cast<std::uint8_t>(b), false);
    if (glyph.kind == Kind::LineDrawing) {
      EXPECT_NE(keys.find(static_cast<char>(glyph.ch)), std::string::npos) << b;
    } else {
      ASSERT_EQ(glyph.kind, Kind::Ascii) << b;
      EXPECT_TRUE(glyph.ch >= 32 && glyph.ch < 127) << b;
      if (b >= 32 && b < 127) {
        EXPECT_EQ(glyph.ch, static_cast<std::uint32_t>(b));
      }
    }
  }
}

TEST(GlyphForCell, FramesAndBlocksFallBackToLineDrawing) {
  const std::pair<int, char> cases[] = {{186, 'x'}, {205, 'q'}, {201, 'l'}, {187, 'k'}, {200, 'm'},
                                        {188, 'j'}, {219, '0'}, {179, 'x'}, {196, 'q'}, {197, 'n'},
                                        {176, 'h'}, {178, 'a'}, {248, 'f'}};
  for (auto [byte, key] : cases) {
    TerminalGlyph glyph = GlyphForCell(static_cast<std::uint8_t>(byte), false);
    EXPECT_EQ(glyph.kind, Kind::LineDrawing) << byte;
    EXPECT_EQ(glyph.ch, static_cast<std::uint32_t>(key)) << byte;
  }
  // Letters the terminal cannot show become a question mark, never their raw byte.
  EXPECT_EQ(GlyphForCell(130, false).ch, std::uint32_t{U'?'});
  EXPECT_EQ(GlyphForCell(1, false).ch, std::uint32_t{U'?'});
  EXPECT_EQ(GlyphForCell(0, false).ch, std::uint32_t{U' '});
  EXPECT_EQ(GlyphForCell(255, false).ch, std::uint32_t{U' '});
}

TEST(GlyphForCell, WithoutUtf8ACharacterTheLocaleHasIsItself) {
  // é in ISO-8859-1, say: itself; ASCII stays ASCII and the blanks blank whatever the locale has.
  EXPECT_EQ(GlyphForCell(130, false, true).kind, Kind::Unicode);
  EXPECT_EQ(GlyphForCell(130, false, true).ch, std::uint32_t{U'\u00E9'});
  EXPECT_EQ(GlyphForCell('A', false, true).kind, Kind::Ascii);
  EXPECT_EQ(GlyphForCell(255, false, true).ch, std::uint32_t{U' '});
  EXPECT_EQ(GlyphForCell(255, false, true).kind, Kind::Ascii);
  // A frame the locale has (KOI8-R's box characters) is drawn as itself too.
  EXPECT_EQ(GlyphForCell(186, false, true).kind, Kind::Unicode);
}

TEST(CellToDraw, OutsideUtf8AFullBlockIsABlankOnItsOwnColour) {
  const Cell shadow{219, 0, false, 4};  // a panel's shadow: a black block on the panel's red
  const Cell drawn = CellToDraw(shadow, false);
  EXPECT_EQ(drawn.ch, ' ');
  EXPECT_EQ(drawn.background, 0);
  EXPECT_EQ(CellToDraw(Cell{219, 14, false, 1}, false).background, 6);  // yellow: its dark half
  // In UTF-8 the block is drawn as it is, and other cells never change.
  EXPECT_EQ(CellToDraw(shadow, true), shadow);
  const Cell letter{'A', 7, false, 4};
  EXPECT_EQ(CellToDraw(letter, false), letter);
}

TEST(AsciiLookAlike, EveryByteIsPrintableAscii) {
  for (int b = 0; b < 256; ++b) {
    char c = AsciiLookAlike(static_cast<std::uint8_t>(b));
    EXPECT_TRUE(c >= 32 && c < 127) << b;
  }
  EXPECT_EQ(AsciiLookAlike(186), '|');
  EXPECT_EQ(AsciiLookAlike(205), '-');
  EXPECT_EQ(AsciiLookAlike(201), '+');
  EXPECT_EQ(AsciiLookAlike(219), '#');
  EXPECT_EQ(AsciiLookAlike('R'), 'R');
  EXPECT_EQ(AsciiLookAlike(130), '?');
}

}  // namespace
}  // namespace duv
