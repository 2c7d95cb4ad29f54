/*
 * Checks how curses key codes become the input events that key decoding takes. One table covers
 * the named keys, and a second test covers function keys, whose value has a different meaning.
 */
#include "terminal/curses_keys.h"

#include <curses.h>
#include <gtest/gtest.h>

namespace duv {
namespace {

TEST(CursesKeyEvent, EachCodeIsTheKeyItNamesTheShiftedCursorKeysTheKeysThemselves) {
  // Several codes may share one key: KEY_END, KEY_SEND and KEY_LL all give kEnd. Resize and mouse
  // codes are no key at all, while KEY_HELP and a code past KEY_MAX are still keys, but unnamed
  // ones.
  const std::pair<int, CursesKey> cases[] = {
      {KEY_ENTER, CursesKey::kEnter},
      {KEY_BACKSPACE, CursesKey::kBackspace},
      {KEY_A1, CursesKey::kKeypad7},
      {KEY_A3, CursesKey::kKeypad9},
      {KEY_B2, CursesKey::kKeypadCentre},
      {KEY_C1, CursesKey::kKeypad1},
      {KEY_C3, CursesKey::kKeypad3},
      {KEY_BEG, CursesKey::kKeypadCentre},
      {KEY_UP, CursesKey::kUp},
      {KEY_SR, CursesKey::kUp},
      {KEY_DOWN, CursesKey::kDown},
      {KEY_SF, CursesKey::kDown},
      {KEY_LEFT, CursesKey::kLeft},
      {KEY_SLEFT, CursesKey::kLeft},
      {KEY_RIGHT, CursesKey::kRight},
      {KEY_SRIGHT, CursesKey::kRight},
      {KEY_HOME, CursesKey::kHome},
      {KEY_SHOME, CursesKey::kHome},
      {KEY_END, CursesKey::kEnd},
      {KEY_SEND, CursesKey::kEnd},
      {KEY_LL, CursesKey::kEnd},
      {KEY_PPAGE, CursesKey::kPageUp},
      {KEY_SPREVIOUS, CursesKey::kPageUp},
      {KEY_NPAGE, CursesKey::kPageDown},
      {KEY_SNEXT, CursesKey::kPageDown},
      {KEY_IC, CursesKey::kInsert},
      {KEY_SIC, CursesKey::kInsert},
      {KEY_DC, CursesKey::kDelete},
      {KEY_SDC, CursesKey::kDelete},
      {KEY_BTAB, CursesKey::kBackTab},
      {KEY_RESIZE, CursesKey::kNotAKey},
      {KEY_MOUSE, CursesKey::kNotAKey},
      {KEY_HELP, CursesKey::kOther},
      {KEY_MAX + 3, CursesKey::kOther},
  };
  for (const auto& [code, key] : cases) {
    const InputEvent event = CursesKeyEvent(code);
    // The flag separates a key code from a character event that carries the same number.
    EXPECT_TRUE(event.key_code) << code;
    EXPECT_EQ(event.key, key) << code;
    // The code goes with the key, so that the terminal's own named keys are found by it.
    EXPECT_EQ(event.value, code) << code;
  }
}

TEST(CursesKeyEvent, FunctionKeysCarryTheirNumberOneToSixtyThree) {
  // Here the value is the key's number instead of its code, so KEY_F(13) gives 13. The samples
  // take both ends of the range and two neighbours inside it.
  for (int n : {1, 12, 13, 63}) {
    const InputEvent event = CursesKeyEvent(KEY_F(n));
    EXPECT_EQ(event.key, CursesKey::kFunction) << n;
    EXPECT_EQ(event.value, n);
  }
  // KEY_F(0) lies just below the range and falls back to an unnamed key.
  EXPECT_EQ(CursesKeyEvent(KEY_F(0)).key, CursesKey::kOther);
}

}  // namespace
}  // namespace duv
