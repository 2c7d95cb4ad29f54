#include "terminal_text/cursor_shape.h"

namespace duv {
namespace {

// DECSCUSR: ESC [ n SP q with 1 a blinking block, 3 a blinking underline, 0 the terminal's default.
constexpr const char* kDecscusrBlock = "\x1b[1 q";
constexpr const char* kDecscusrUnderline = "\x1b[3 q";
constexpr const char* kDecscusrDefault = "\x1b[0 q";

// Se as xterm's, VTE's and kitty's descriptions give it: DECSCUSR with a shape of its own (a steady
// or a blinking block), which is no reset for a terminal set to another shape.
bool NamesAShape(std::string_view se) {
  if (se.size() < 5 || !se.starts_with("\x1b[") || !se.ends_with(" q")) return false;
  const std::string_view number = se.substr(2, se.size() - 4);
  return !number.empty() && number.find_first_not_of("0123456789") == std::string_view::npos && number != "0";
}

// Terminal families that take DECSCUSR, by the first part of their TERM name.
bool TakesDecscusr(std::string_view term) {
  static constexpr std::string_view kFamilies[] = {"xterm",   "tmux",      "rxvt-unicode", "vte",    "gnome",
                                                   "konsole", "alacritty", "kitty",        "foot",   "st",
                                                   "wezterm", "mintty",    "iterm2",       "contour"};
  for (std::string_view family : kFamilies)
    if (term == family ||
        (term.starts_with(family) && term.size() > family.size() && term[family.size()] == '-'))
      return true;
  return false;
}

}  // namespace

CursorShapes ChooseCursorShapes(std::string_view term, std::string ss_block, std::string ss_underline,
                                std::string se, bool gnu_screen) {
  CursorShapes shapes;
  if (gnu_screen) return shapes;
  if (!ss_block.empty() && !ss_underline.empty()) {
    shapes.block = std::move(ss_block);
    shapes.underline = std::move(ss_underline);
  } else if (TakesDecscusr(term)) {
    shapes.block = kDecscusrBlock;
    shapes.underline = kDecscusrUnderline;
  } else {
    return shapes;
  }
  shapes.reset = se.empty() || NamesAShape(se) ? kDecscusrDefault : std::move(se);
  return shapes;
}

}  // namespace duv
