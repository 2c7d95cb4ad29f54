// How the terminal is told the typing cursor's shape: a block while insert mode is on, an
// underline in overwrite mode, and its own shape back when the program ends. Pure: fed with what
// the terminal description says and what the terminal answered, so it is tested with tables.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace duv {

struct CursorShapes {
  std::string block;
  std::string underline;
  std::string reset;
  // False: this terminal cannot be told a shape, and curs_set's visibilities serve instead.
  bool available() const { return !block.empty() && !underline.empty() && !reset.empty(); }
};

// Whether a terminal can be told shapes at all: its description's cursor-style capability Ss,
// already expanded for a blinking block (`ss_block`) and a blinking underline (`ss_underline`),
// empty when it has none, or a TERM of a family known to take DECSCUSR. GNU screen (`gnu_screen`:
// the program runs in one of its windows) passes no shapes on, whatever the description says.
bool MayTakeCursorShapes(std::string_view term, std::string_view ss_block, std::string_view ss_underline,
                         bool gnu_screen);

// The shapes, where MayTakeCursorShapes holds and the terminal's own shape can be given back: the
// style it reported (`reported`, a DECSCUSR number) where it answered, else its description's
// reset Se. A terminal that neither answers nor describes its reset keeps its shape: DECSCUSR 0 is
// no reset (rxvt-unicode takes it for a blinking block), so curs_set's visibilities serve there.
CursorShapes ChooseCursorShapes(std::string_view term, std::string ss_block, std::string ss_underline,
                                std::string se, bool gnu_screen = false, std::optional<int> reported = {});

// DECRQSS for the cursor's style, then the primary device attributes request (DA1), which every
// terminal answers: its answer ends the wait for one that may not come.
inline constexpr std::string_view kCursorStyleQuery =
    "\x1bP$q q\x1b\\"
    "\x1b[c";

// What the terminal sent back after kCursorStyleQuery, read as far as it has come.
struct CursorStyleReply {
  std::optional<int> style;  // the DECSCUSR number of a valid DECRQSS report (ESC P 1 $ r n SP q ST)
  bool complete = false;     // the DA1 answer (ESC [ ? ... c) has come: nothing more will
  std::string other;         // every byte that belongs to neither answer (keys typed meanwhile)
};
CursorStyleReply ReadCursorStyleReply(std::string_view bytes);

}  // namespace duv
