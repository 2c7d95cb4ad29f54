/*
 * Turns PC text colours into terminal colours and pair numbers. PlanColours settles from the
 * terminal's limits whether there is colour and whether bright foregrounds have colours of their
 * own; LookOf applies that plan to a cell, and PairColours goes from a pair number back to a cell
 * and through LookOf, so both must be given the same plan.
 */
#include "platform/palette.h"

namespace duv {
namespace {

// White on black is the terminal's own pair 0; the pair it would have had holds black on black.
constexpr int kDefaultIndex = 7 * 8 + 0;

int PairForIndex(int index) {
  if (index == kDefaultIndex) return 0;
  if (index == 0) return kDefaultIndex;
  return index;
}

}  // namespace

int AnsiColour(int pc_colour) {
  // PC codes keep blue in bit 0 and red in bit 2, ANSI the reverse: 1 becomes 4, 6 becomes 3.
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kAnsi[pc_colour & 7];
}

ColourPlan PlanColours(bool has_colours, int colors, int pairs) {
  ColourPlan plan;
  if (!has_colours || colors < 8 || pairs < 64) return plan;
  plan.colour = true;
  plan.sixteen = colors >= 16 && pairs >= 128;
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
  // Foreground 14 on background 1 gives 14 * 8 + 1 = 113 with sixteen colours; with eight, bold
  // carries the brightness and the index is 6 * 8 + 1 = 49.
  int index = (plan.sixteen ? fg : fg & 7) * 8 + bg;
  look.pair = static_cast<short>(PairForIndex(index));
  return look;
}

int PairCount(const ColourPlan& plan) {
  if (!plan.colour) return 0;
  return plan.sixteen ? 128 : 64;
}

CellLook PairColours(int pair, const ColourPlan& plan) {
  int index = PairForIndex(pair);  // the mapping is its own inverse
  Cell cell;
  cell.foreground = static_cast<std::uint8_t>(index / 8);
  cell.background = static_cast<std::uint8_t>(index % 8);
  return LookOf(cell, plan);
}

}  // namespace duv
