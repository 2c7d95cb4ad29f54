/*
 * Turns one curses key code into the event the key decoder takes, with no state of its own.
 * Function keys are settled first by range; a switch then folds plain and shifted codes onto one
 * key.
 */
#include "terminal/curses_keys.h"

#include <curses.h>

namespace duv {

InputEvent CursesKeyEvent(int code) {
  // The number handed on is the function key's own, not curses' code: KEY_F(13) gives 13. KEY_F(0)
  // lies outside the range and ends as kOther.
  if (code >= KEY_F(1) && code <= KEY_F(63)) return {true, code - KEY_F(0), CursesKey::kFunction};
  // Outside the function keys the event keeps curses' own code, so kOther still tells which key it
  // was.
  auto key = [code](CursesKey k) { return InputEvent{true, code, k}; };
  switch (code) {
    case KEY_ENTER:
      return key(CursesKey::kEnter);
    case KEY_BACKSPACE:
      return key(CursesKey::kBackspace);
    case KEY_A1:
      return key(CursesKey::kKeypad7);
    case KEY_A3:
      return key(CursesKey::kKeypad9);
    case KEY_C1:
      return key(CursesKey::kKeypad1);
    case KEY_C3:
      return key(CursesKey::kKeypad3);
    case KEY_B2:  // the keypad's centre; its description's sequence may say it is the digit
    case KEY_BEG:
      return key(CursesKey::kKeypadCentre);
    case KEY_UP:
    case KEY_SR:
      return key(CursesKey::kUp);
    case KEY_DOWN:
    case KEY_SF:
      return key(CursesKey::kDown);
    case KEY_LEFT:
    case KEY_SLEFT:
      return key(CursesKey::kLeft);
    case KEY_RIGHT:
    case KEY_SRIGHT:
      return key(CursesKey::kRight);
    case KEY_HOME:
    case KEY_SHOME:
      return key(CursesKey::kHome);
    case KEY_END:
    case KEY_SEND:
    case KEY_LL:
      return key(CursesKey::kEnd);
    case KEY_PPAGE:
    case KEY_SPREVIOUS:
      return key(CursesKey::kPageUp);
    case KEY_NPAGE:
    case KEY_SNEXT:
      return key(CursesKey::kPageDown);
    case KEY_IC:
    case KEY_SIC:
      return key(CursesKey::kInsert);
    case KEY_DC:
    case KEY_SDC:
      return key(CursesKey::kDelete);
    case KEY_BTAB:
      return key(CursesKey::kBackTab);
    // curses delivers these two among the keys though no key was pressed.
    case KEY_RESIZE:
    case KEY_MOUSE:
      return key(CursesKey::kNotAKey);
    default:
      return key(CursesKey::kOther);
  }
}

}  // namespace duv
