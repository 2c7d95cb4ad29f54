// curses' key codes as the key decoder's own keys.
#pragma once

#include "terminal_text/key_decoder.h"

namespace duv {

// The event for a key code get_wch gave (KEY_UP, KEY_F(13), a code the terminal's description
// assigned ...). The shifted cursor keys curses tells apart read as the keys themselves.
InputEvent CursesKeyEvent(int code);

}  // namespace duv
