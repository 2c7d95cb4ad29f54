// How the terminal is told the typing cursor's shape: a block while insert mode is on, an
// underline in overwrite mode, and its own shape back when the program ends. Pure: fed with what
// the terminal description says, so it is tested with tables.
#pragma once

#include <string>
#include <string_view>

namespace duv {

struct CursorShapes {
  std::string block;
  std::string underline;
  std::string reset;
  // False: this terminal cannot be told a shape, and curs_set's visibilities serve instead.
  bool available() const { return !block.empty() && !underline.empty(); }
};

// From the description's cursor-style capability Ss, already expanded for a blinking block
// (`ss_block`) and a blinking underline (`ss_underline`), empty when it has none, and its reset Se.
// A terminal known to take DECSCUSR is told the shapes even when its description does not name them.
// The shape is given back with DECSCUSR 0, the terminal's own default, where there is no Se or it
// sets a shape of its own (xterm's steady block, VTE's blinking one, which would leave a terminal
// set to an underline with a block).
// GNU screen (`gnu_screen`: the program runs in one of its windows) passes no shapes on, so there
// its own very visible and normal cursor serve instead, whatever the description says.
CursorShapes ChooseCursorShapes(std::string_view term, std::string ss_block, std::string ss_underline,
                                std::string se, bool gnu_screen = false);

}  // namespace duv
