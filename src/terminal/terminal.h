// The terminal the logbook runs in, taken over with ncursesw: raw keys, no echo, no line mode, the
// cursor hidden. Its modes are given back by Restore(), by the destructor, at exit() and on
// std::terminate, whatever path ends the program.
#pragma once

#include <bitset>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "terminal_text/cursor_shape.h"
#include "terminal_text/key_decoder.h"
#include "terminal_text/palette.h"
#include "terminal_text/screen_text.h"

struct screen;

namespace duv {

class Terminal {
 public:
  // Takes over the terminal on standard input and output. Returns nullptr with the reason in `why`
  // when standard output is not a terminal or the terminal's type is unknown.
  static std::unique_ptr<Terminal> Open(std::string& why);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Echo, line mode and the cursor as they were; the screen as it was before the program; standard
  // output and error put back. Safe to call more than once; nothing may be drawn afterwards.
  void Restore();
  // What was written to standard output and error while the screen was the program's (they are set
  // aside then, so that nothing lands on the screen but the display), once the terminal is restored:
  // lines for standard error under one that says so, each line escaped, long lines and many lines
  // shortened. Empty when nothing was written.
  std::string SetAsideReport() const;
  bool active() const { return active_; }

  bool utf8() const { return utf8_; }
  // Outside UTF-8: whether the locale's character set has the character of a cell byte.
  bool LocaleShows(std::uint8_t byte) const { return locale_shows_[byte]; }
  // Outside UTF-8: how the plain-text copy of the last screen shows what ASCII has not.
  const PlainGlyphs& plain_glyphs() const { return plain_glyphs_; }
  const ColourPlan& colours() const { return colours_; }
  const TerminalKeyCodes& key_codes() const { return key_codes_; }
  // Whether the terminal can be told the typing cursor's shape.
  bool has_cursor_shapes() const { return cursor_shapes_.available(); }
  // A block or an underline from now on; sent at once, after everything curses has sent so far.
  // Restore() gives the terminal its own shape back.
  void ShowCursorShape(bool block);

 private:
  Terminal() = default;
  void SetOutputAside();
  void PutOutputBack();

  ::screen* screen_ = nullptr;
  std::FILE* out_ = nullptr;  // curses' own descriptor of the terminal
  int aside_ = -1;            // the unnamed file standard output and error go to meanwhile
  int saved_out_ = -1;        // the real standard output and error meanwhile
  int saved_err_ = -1;
  bool active_ = false;
  bool utf8_ = false;
  std::bitset<256> locale_shows_{};
  PlainGlyphs plain_glyphs_{};
  ColourPlan colours_{};
  TerminalKeyCodes key_codes_{};
  CursorShapes cursor_shapes_{};
  bool cursor_shape_changed_ = false;
};

// Whether the locale's character set is UTF-8.
bool LocaleIsUtf8();

}  // namespace duv
