// The terminal the logbook runs in, taken over with ncursesw: raw keys, no echo, no line mode, the
// cursor hidden. Its modes are given back by Restore(), by the destructor, at exit() and on
// std::terminate, whatever path ends the program.
#pragma once

#include <memory>
#include <string>

#include "terminal_text/cursor_shape.h"
#include "terminal_text/key_decoder.h"
#include "terminal_text/palette.h"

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

  // Echo, line mode and the cursor as they were; the screen as it was before the program. Safe to
  // call more than once; nothing may be drawn afterwards.
  void Restore();
  bool active() const { return active_; }

  bool utf8() const { return utf8_; }
  const ColourPlan& colours() const { return colours_; }
  const TerminalKeyCodes& key_codes() const { return key_codes_; }
  // Whether the terminal can be told the typing cursor's shape.
  bool has_cursor_shapes() const { return cursor_shapes_.available(); }
  // A block or an underline from now on; sent at once, after everything curses has sent so far.
  // Restore() gives the terminal its own shape back.
  void ShowCursorShape(bool block);

 private:
  Terminal() = default;

  ::screen* screen_ = nullptr;
  bool active_ = false;
  bool utf8_ = false;
  ColourPlan colours_{};
  TerminalKeyCodes key_codes_{};
  CursorShapes cursor_shapes_{};
  bool cursor_shape_changed_ = false;
};

// Whether the locale's character set is UTF-8.
bool LocaleIsUtf8();

}  // namespace duv
