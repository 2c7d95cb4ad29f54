// How a cell byte is put on a terminal: as its Unicode character where the locale is UTF-8, else as
// ASCII or the terminal's own line-drawing set, so that no byte ever reaches the terminal as a
// control character.
#pragma once

#include <cstdint>

#include "core/devices.h"

namespace duv {

struct TerminalGlyph {
  enum class Kind { Unicode, LineDrawing, Ascii };
  Kind kind = Kind::Ascii;
  // Unicode: the character. LineDrawing: the line-drawing set's key ('x' vertical line, 'q'
  // horizontal line, '0' block...). Ascii: a printable ASCII character.
  char32_t ch = ' ';
};

// `locale_shows` says that the locale's own character set (ISO-8859-1, KOI8-R ...) has the byte's
// character: outside UTF-8 such a character is shown as itself, the others as ASCII or line drawing.
TerminalGlyph GlyphForCell(std::uint8_t byte, bool utf8, bool locale_shows = false);

// The cell as it is drawn. Outside UTF-8 a full block, which a terminal's line-drawing set often
// shows as '#', is a blank on the block's own colour: a panel's shadow is a blank on black.
Cell CellToDraw(const Cell& cell, bool utf8);

// A printable ASCII stand-in for the byte, for plain text where neither Unicode nor the
// line-drawing set can be used: lines as | - +, blocks as #, everything else non-ASCII as ?.
char AsciiLookAlike(std::uint8_t byte);

}  // namespace duv
