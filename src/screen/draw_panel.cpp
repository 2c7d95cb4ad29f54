/*
 * Draws a framed, coloured box with a shadow on the console grid. DrawPanel rounds and checks the
 * bounds, then paints in layers through Locate and PrintText: the fill, the frame with its shadow,
 * and the corners last. Later layers overwrite earlier ones, so their order matters.
 */
#include <string>

#include "screen/console.h"

namespace duv {

// The run stays centred as it grows. With left 17 and right 58, pass 1 starts at 37, pass 2 at
// 36.5, rounded to the even 36, and pass 41 at 17.
int PanelFillStart(int left, int right, int pass) {
  return RoundHalfEven((right - left) / 2.0 - pass / 2.0 + left);
}

void Console::DrawPanel(double top, double left, double bottom, double right, double background,
                        double foreground, CallPlace where) {
  const int t = RoundHalfEven(top), l = RoundHalfEven(left);
  const int b = RoundHalfEven(bottom), r = RoundHalfEven(right);
  if (t < 1 || l < 1 || b > 24 || r > 79) throw FatalError(Failure::IllegalFunctionCall, where);
  SetColor(foreground, background, where);

  // The fill opens from a vertical line in the middle outwards, one column per pass.
  const int w = r - l;
  // The widest run covers l to r - 1; column r is left to the frame.
  for (int a = 1; a <= w; ++a) {
    const std::string run(a, ' ');
    for (int row = t; row <= b; ++row) {
      Locate(row, PanelFillStart(l, r, a));
      PrintText(run, Ending::None);
    }
  }

  const std::string side(1, static_cast<char>(186)), across(1, static_cast<char>(205));
  const std::string block(1, static_cast<char>(219));
  for (int row = t; row <= b; ++row) {
    Locate(row, l);
    PrintText(side, Ending::None);
    Locate(row, r);
    PrintText(side, Ending::None);
    // The full block shows only its foreground, so black makes the shadow, and the panel's colours
    // must return before the next frame character.
    SetColor(0);
    Locate(row + 1, r + 1);
    PrintText(block, Ending::None);
    SetColor(foreground, background);
  }
  for (int column = l; column <= r; ++column) {
    Locate(t, column);
    PrintText(across, Ending::None);
    Locate(b, column);
    PrintText(across, Ending::None);
    SetColor(0);
    Locate(b + 1, column + 1);
    PrintText(block, Ending::None);
    SetColor(foreground, background);
  }
  Locate(t, l);
  PrintText(std::string(1, static_cast<char>(201)), Ending::None);
  Locate(t, r);
  PrintText(std::string(1, static_cast<char>(187)), Ending::None);
  Locate(b, l);
  PrintText(std::string(1, static_cast<char>(200)), Ending::None);
  Locate(b, r);
  PrintText(std::string(1, static_cast<char>(188)), Ending::None);
}

}  // namespace duv
