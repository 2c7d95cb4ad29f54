#include "terminal_text/palette.h"

namespace duv {
namespace {

// Pair 0 is the terminal's default colours, which need not be white on black. Where the terminal
// has a pair to spare, every combination gets a pair of its own; where it has just one pair per
// combination (64 on an 8-colour terminal), white on black is left to pair 0 and black on black
// takes the pair white on black would have had.
constexpr int kWhiteOnBlack = 7 * 8 + 0;

int Combinations(const ColourPlan& plan) { return plan.sixteen ? 128 : 64; }

int PairForIndex(int index, const ColourPlan& plan) {
  if (plan.spare_pair) return index + 1;
  if (index == kWhiteOnBlack) return 0;
  if (index == 0) return kWhiteOnBlack;
  return index;
}

int IndexForPair(int pair, const ColourPlan& plan) {
  if (plan.spare_pair) return pair - 1;
  return PairForIndex(pair, plan);  // the swap is its own inverse
}

}  // namespace

int AnsiColour(int pc_colour) {
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kAnsi[pc_colour & 7];
}

ColourPlan PlanColours(bool has_colours, int colors, int pairs) {
  ColourPlan plan;
  if (!has_colours || colors < 8 || pairs < 64) return plan;
  plan.colour = true;
  plan.sixteen = colors >= 16 && pairs >= 128;
  plan.spare_pair = pairs > Combinations(plan);
  return plan;
}

CellLook LookOf(const Cell& cell, const ColourPlan& plan) {
  CellLook look;
  look.blink = cell.blink;
  int fg = cell.foreground & 15;
  int bg = cell.background & 7;
  bool bright = fg >= 8;
  if (!plan.colour) {
    look.bold = bright;
    return look;
  }
  look.bold = bright && !plan.sixteen;
  look.foreground = static_cast<short>(AnsiColour(fg) + (bright && plan.sixteen ? 8 : 0));
  look.background = static_cast<short>(AnsiColour(bg));
  int index = (plan.sixteen ? fg : fg & 7) * 8 + bg;
  look.pair = static_cast<short>(PairForIndex(index, plan));
  return look;
}

int PairCount(const ColourPlan& plan) {
  if (!plan.colour) return 0;
  return Combinations(plan) + (plan.spare_pair ? 1 : 0);
}

CellLook PairColours(int pair, const ColourPlan& plan) {
  int index = IndexForPair(pair, plan);
  Cell cell;
  cell.foreground = static_cast<std::uint8_t>(index / 8);
  cell.background = static_cast<std::uint8_t>(index % 8);
  return LookOf(cell, plan);
}

}  // namespace duv
