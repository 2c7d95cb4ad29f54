#include "terminal_text/cell_glyph.h"

#include "core/cp437.h"

namespace duv {
namespace {

// The line-drawing key for a byte, or 0 where the set has no look-alike.
char LineDrawingKey(std::uint8_t byte) {
  switch (byte) {
    case 179:
    case cp437::kDoubleVertical:
      return 'x';  // vertical lines
    case 196:
    case cp437::kDoubleHorizontal:
      return 'q';  // horizontal lines
    case 218:
    case cp437::kDoubleDownAndRight:
    case 213:
    case 214:
      return 'l';  // corner down and right
    case 191:
    case cp437::kDoubleDownAndLeft:
    case 183:
    case 184:
      return 'k';  // corner down and left
    case 192:
    case cp437::kDoubleUpAndRight:
    case 211:
    case 212:
      return 'm';  // corner up and right
    case 217:
    case cp437::kDoubleUpAndLeft:
    case 189:
    case 190:
      return 'j';  // corner up and left
    case 195:
    case 204:
    case 198:
    case 199:
      return 't';  // tee pointing right
    case 180:
    case 185:
    case 181:
    case 182:
      return 'u';  // tee pointing left
    case 194:
    case 203:
    case 209:
    case 210:
      return 'w';  // tee pointing down
    case 193:
    case 202:
    case 207:
    case 208:
      return 'v';  // tee pointing up
    case 197:
    case 206:
    case 215:
    case 216:
      return 'n';  // crossings
    case cp437::kFullBlock:
    case 220:
    case 221:
    case 222:
    case 223:
    case 254:
      return '0';  // blocks
    case 176:
      return 'h';  // light shade
    case 177:
    case 178:
      return 'a';  // medium and dark shade
    case 248:
      return 'f';  // degree
    case 241:
      return 'g';  // plus or minus
    case 243:
      return 'y';  // less or equal
    case 242:
      return 'z';  // greater or equal
    case 227:
      return '{';  // pi
    case 156:
      return '}';  // pound sterling
    case 4:
      return '`';  // diamond
    case 7:
    case 249:
    case 250:
      return '~';  // bullets
    case 24:
    case 30:
      return '-';  // arrows up
    case 25:
    case 31:
      return '.';  // arrows down
    case 27:
    case 17:
      return ',';  // arrows left
    case 26:
    case 16:
      return '+';  // arrows right
    default:
      return 0;
  }
}

}  // namespace

TerminalGlyph GlyphForCell(std::uint8_t byte, bool utf8, bool locale_shows) {
  if (utf8) return {TerminalGlyph::Kind::Unicode, Cp437ToUnicode(byte)};
  if (byte >= 32 && byte < 127) return {TerminalGlyph::Kind::Ascii, byte};
  if (byte == 0 || byte == 255) return {TerminalGlyph::Kind::Ascii, ' '};
  if (locale_shows) return {TerminalGlyph::Kind::Unicode, Cp437ToUnicode(byte)};
  if (char key = LineDrawingKey(byte)) return {TerminalGlyph::Kind::LineDrawing, static_cast<char32_t>(key)};
  return {TerminalGlyph::Kind::Ascii, '?'};
}

Cell CellToDraw(const Cell& cell, bool utf8) {
  constexpr std::uint8_t kFullBlock = 219;
  if (utf8 || cell.ch != kFullBlock) return cell;
  Cell blank = cell;
  blank.ch = ' ';
  blank.background = cell.foreground & 7;
  return blank;
}

char AsciiLookAlike(std::uint8_t byte) {
  TerminalGlyph glyph = GlyphForCell(byte, false);
  if (glyph.kind == TerminalGlyph::Kind::Ascii) return static_cast<char>(glyph.ch);
  switch (static_cast<char>(glyph.ch)) {
    case 'x':
      return '|';
    case 'q':
      return '-';
    case 'l':
    case 'k':
    case 'm':
    case 'j':
    case 't':
    case 'u':
    case 'w':
    case 'v':
    case 'n':
      return '+';
    case '0':
    case 'h':
    case 'a':
      return '#';
    case '-':
      return '^';
    case '.':
      return 'v';
    case ',':
      return '<';
    case '+':
      return '>';
    case 'y':
      return '<';
    case 'z':
      return '>';
    case '~':
      return 'o';
    default:
      return '?';
  }
}

}  // namespace duv
