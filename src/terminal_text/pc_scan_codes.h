// The PC keyboard's scan codes, as the screens read extended keys: a zero byte and the code.
#pragma once

#include <string>

namespace duv {

namespace scan {
inline constexpr int kF1 = 59, kF10 = 68, kF11 = 133, kF12 = 134;
inline constexpr int kShiftF1 = 84, kCtrlF1 = 94, kAltF1 = 104;
inline constexpr int kShiftF11 = 135, kCtrlF11 = 137, kAltF11 = 139;
inline constexpr int kHome = 71, kUp = 72, kPageUp = 73, kLeft = 75, kKeypadCentre = 76, kRight = 77,
                     kEnd = 79, kDown = 80, kPageDown = 81, kInsert = 82, kDelete = 83, kShiftTab = 15;
inline constexpr int kCtrlLeft = 115, kCtrlRight = 116, kCtrlEnd = 117, kCtrlPageDown = 118, kCtrlHome = 119,
                     kCtrlPageUp = 132, kCtrlUp = 141, kCtrlDown = 145;
inline constexpr int kAltBackspace = 14, kAltEnter = 28, kAltTab = 165;
// A key the PC keyboard has no code for: a character code page 437 lacks, or a key only this
// terminal names. Every screen treats it as one more key it does not take.
inline constexpr int kForeign = 255;
}  // namespace scan

std::string ExtendedKey(int scan_code);

// The xterm modifier parameter m carries Shift, Alt and Ctrl in bits 0, 1 and 2 of m - 1.
inline constexpr int kShiftBit = 1, kAltBit = 2, kCtrlBit = 4;
inline bool HasModifier(int modifier, int bit) { return modifier > 1 && ((modifier - 1) & bit) != 0; }

// The PC scan code of F1 to F12 (n) with the modifiers of an xterm modifier parameter (1 none,
// 2 Shift, 3 Alt, 5 Ctrl, ...); 0 for any other n. Alt outranks Ctrl, which outranks Shift, as on
// the PC.
int FunctionKeyScan(int n, int modifier);

// The key text of Alt with a character typed on a US keyboard (Alt+A is 0 30, Alt+1 is 0 120),
// Shift or Ctrl with it or not.
std::string AltKey(int ch);

}  // namespace duv
