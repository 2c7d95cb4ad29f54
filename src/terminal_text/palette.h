// The PC's 16-colour text palette on a terminal's colours. The PC counts blue, green, cyan, red,
// magenta, brown, white; ANSI and curses count red, green, yellow, blue, magenta, cyan, white.
#pragma once

#include "core/devices.h"

namespace duv {

// PC colour 0 to 7 -> ANSI / curses colour 0 to 7 (brown shows as yellow, the terminal's dim one).
int AnsiColour(int pc_colour);

// How cells are coloured on a terminal with `colors` colours and `pairs` colour pairs.
struct ColourPlan {
  bool colour = false;      // the terminal has colours and enough pairs for every combination
  bool sixteen = false;     // bright foregrounds as colours 8 to 15 rather than bold
  bool spare_pair = false;  // more pairs than combinations: pair 0 is not needed
};
ColourPlan PlanColours(bool has_colours, int colors, int pairs);

struct CellLook {
  short pair = 0;        // colour pair number; pair 0 holds the terminal's default colours
  short foreground = 7;  // curses colour of the pair
  short background = 0;
  bool bold = false;
  bool blink = false;
};
CellLook LookOf(const Cell& cell, const ColourPlan& plan);

// The number of pairs the plan uses (pair 0 included), and each pair's colours for start-up.
int PairCount(const ColourPlan& plan);
CellLook PairColours(int pair, const ColourPlan& plan);

}  // namespace duv
