// What one whole escape sequence from a terminal's keyboard means, as the PC's key: the cursor
// and editing keys, the function keys and the keypad, with their modifiers, in the forms the
// terminals send them:
//   xterm and its kin   ESC [ 1 ; 5 D   ESC [ 15 ; 2 ~   ESC O P   ESC O 2 P (SS3 with a modifier)
//   rxvt                ESC [ 11 ^ (Ctrl)   ESC [ 23 $ (Shift)   ESC [ 11 @ (Ctrl+Shift)
//                       ESC [ d (Shift+Left)   ESC O d (Ctrl+Left)   ESC [ 25 ~ (Shift+F3)
//   the Linux console   ESC [ [ A ... ESC [ [ E (F1 to F5)   ESC [ G (the keypad's centre)
//   st, keypad numeric  ESC [ P (Delete)   ESC [ 4 h (Insert)   ESC [ J (Ctrl+End)
#pragma once

#include <string>
#include <string_view>

namespace duv {

// The key text of a sequence that starts with ESC [ or ESC O and ends with its final byte; empty
// when it is no key the PC has or not such a sequence. Numbers too long for a key are no key.
std::string DecodeSequence(std::string_view sequence);

// Whether `ch` can end a sequence that began with `start` (ESC [, or ESC O): a final byte, or one
// of rxvt's modifier marks.
bool EndsSequence(std::string_view start, int ch);

// A cursor-pad key by its final letter (A up, D left, H home, E the centre ...) with the modifiers
// of an xterm parameter (1 none, 2 Shift, 3 Alt, 5 Ctrl ...); 0 when there is no such key.
int CursorKeyScan(char final, int modifier);
// ESC [ n ~ keys by n, with the modifiers of an xterm parameter; 0 when there is no such key.
int TildeKeyScan(int n, int modifier);

}  // namespace duv
