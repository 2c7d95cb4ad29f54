// Input events as the terminal hands curses' reads to the keyboard's decoding, for the tests that
// feed it.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "terminal_text/key_decoder.h"

namespace duv::testing {

inline InputEvent Char(int ch) { return {false, ch}; }
inline InputEvent Code(CursesKey key) { return {true, 0, key}; }
inline InputEvent FunctionKey(int n) { return {true, n, CursesKey::kFunction}; }
// Any other key curses names, by its code: the codes from here on stand for those curses assigns
// the keys a terminal's description names beyond its constants.
inline constexpr int kFirstNamedCode = 1000;
inline InputEvent OtherCode(int code) { return {true, code, CursesKey::kOther}; }

// The code points of a UTF-8 text, each one character event as curses' get_wch gives them.
inline std::vector<InputEvent> Chars(std::string_view text) {
  std::vector<InputEvent> events;
  for (std::size_t i = 0; i < text.size();) {
    auto lead = static_cast<unsigned char>(text[i]);
    int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    int cp = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (int k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    events.push_back(Char(cp));
    i += static_cast<std::size_t>(length);
  }
  return events;
}

}  // namespace duv::testing
