/*
 * Chooses the escape strings that set and restore the cursor's shape, and picks the terminal's
 * style report out of its input. ReadCursorStyleReply yields the style number that
 * ChooseCursorShapes takes as `reported`. Shapes come back either all filled or all empty, so
 * available() fails as a whole. No state is kept between calls.
 */
#include "terminal_text/cursor_shape.h"

#include <charconv>

namespace duv {
namespace {

// DECSCUSR: ESC [ n SP q with 1 a blinking block, 3 a blinking underline.
constexpr const char* kDecscusrBlock = "\x1b[1 q";
constexpr const char* kDecscusrUnderline = "\x1b[3 q";

// Terminal families that take DECSCUSR, by the first part of their TERM name.
bool TakesDecscusr(std::string_view term) {
  static constexpr std::string_view kFamilies[] = {"xterm",   "tmux",      "rxvt-unicode", "vte",    "gnome",
                                                   "konsole", "alacritty", "kitty",        "foot",   "st",
                                                   "wezterm", "mintty",    "iterm2",       "contour"};
  // The dash keeps a short family from matching longer names: "st" accepts "st" and "st-256color"
  // but not "sterm".
  for (std::string_view family : kFamilies)
    if (term == family ||
        (term.starts_with(family) && term.size() > family.size() && term[family.size()] == '-'))
      return true;
  return false;
}

// The DECSCUSR number of a DECRQSS report's body (between ESC P and ST): "1$r" n " q".
std::optional<int> ReportedStyle(std::string_view body) {
  if (!body.starts_with("1$r") || !body.ends_with(" q")) return std::nullopt;
  // Five is the length of "1$r" plus " q": "1$r3 q" has six characters, leaving "3".
  const std::string_view number = body.substr(3, body.size() - 5);
  int style = 0;
  const auto [past, error] = std::from_chars(number.data(), number.data() + number.size(), style);
  if (number.empty() || error != std::errc{} || past != number.data() + number.size()) return std::nullopt;
  return style;
}

}  // namespace

bool MayTakeCursorShapes(std::string_view term, std::string_view ss_block, std::string_view ss_underline,
                         bool gnu_screen) {
  if (gnu_screen) return false;
  return (!ss_block.empty() && !ss_underline.empty()) || TakesDecscusr(term);
}

CursorShapes ChooseCursorShapes(std::string_view term, std::string ss_block, std::string ss_underline,
                                std::string se, bool gnu_screen, std::optional<int> reported) {
  CursorShapes shapes;
  if (!MayTakeCursorShapes(term, ss_block, ss_underline, gnu_screen)) return shapes;
  // The reset is settled first, because without one no shape may be set at all.
  if (reported)
    shapes.reset = "\x1b[" + std::to_string(*reported) + " q";
  else if (!se.empty())
    shapes.reset = std::move(se);
  else
    return shapes;
  // Both strings come from the same source; a description giving just one falls back to DECSCUSR
  // for both.
  if (!ss_block.empty() && !ss_underline.empty()) {
    shapes.block = std::move(ss_block);
    shapes.underline = std::move(ss_underline);
  } else {
    shapes.block = kDecscusrBlock;
    shapes.underline = kDecscusrUnderline;
  }
  return shapes;
}

CursorStyleReply ReadCursorStyleReply(std::string_view bytes) {
  CursorStyleReply reply;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::string_view rest = bytes.substr(at);
    if (rest.starts_with("\x1bP")) {
      const std::size_t end = rest.find("\x1b\\");
      // `end` counts from the ESC, so a cut-off report is left out of `other` too, and the bytes
      // must be passed again from its start.
      if (end == std::string_view::npos) break;  // the rest of the report has not come yet
      if (auto style = ReportedStyle(rest.substr(2, end - 2))) reply.style = style;
      at += end + 2;
      continue;
    }
    if (rest.starts_with("\x1b[?")) {
      const std::size_t end = rest.find_first_not_of("0123456789;", 3);
      if (end == std::string_view::npos) break;
      if (rest[end] == 'c') {
        reply.complete = true;
        at += end + 1;
        continue;
      }
    }
    // A private sequence with another final, such as ESC [ ? 1 h, also lands here, byte by byte.
    reply.other += bytes[at++];
  }
  return reply;
}

}  // namespace duv
