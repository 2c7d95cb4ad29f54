/*
 * Turns keys into the two-byte text the screens read, a zero byte followed by a scan code.
 * Function keys go through a table chosen by modifier, and Alt with a character goes through the
 * keyboard rows. FunctionKeyScan hands back a bare number, which the caller still has to pass to
 * ExtendedKey.
 */
#include "terminal_text/pc_scan_codes.h"

#include <string_view>
#include <utility>

namespace duv {

// The braces build the string from two characters, so the leading zero byte is kept; from a C
// string it would end the text.
std::string ExtendedKey(int scan_code) { return std::string{'\0', static_cast<char>(scan_code)}; }

int FunctionKeyScan(int n, int modifier) {
  const int group = HasModifier(modifier, kAltBit)     ? 3
                    : HasModifier(modifier, kCtrlBit)  ? 2
                    : HasModifier(modifier, kShiftBit) ? 1
                                                       : 0;
  // Codes run on within a group: Ctrl+F5 is 94 + 4 = 98.
  if (n >= 1 && n <= 10) {
    static constexpr int kFirst[] = {scan::kF1, scan::kShiftF1, scan::kCtrlF1, scan::kAltF1};
    return kFirst[group] + (n - 1);
  }
  if (n == 11 || n == 12) {
    static constexpr int kEleventh[] = {scan::kF11, scan::kShiftF11, scan::kCtrlF11, scan::kAltF11};
    return kEleventh[group] + (n - 11);
  }
  return 0;
}

std::string AltKey(int ch) {
  // Scan codes of the letter rows, and the keys Alt gives the digit row its own codes for.
  static constexpr std::string_view kLetters[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr int kLetterRowStart[] = {16, 30, 44};
  static constexpr std::string_view kDigitRow = "1234567890-=", kShiftedDigitRow = "!@#$%^&*()_+";
  static constexpr std::pair<std::string_view, int> kPunctuation[] = {{"[{", 26},  {"]}", 27}, {";:", 39},
                                                                      {"'\"", 40}, {"`~", 41}, {"\\|", 43},
                                                                      {",<", 51},  {".>", 52}, {"/?", 53}};

  switch (ch) {
    case ' ':
      return " ";  // Alt+Space is the space bar
    case 8:
    case 127:
      return ExtendedKey(scan::kAltBackspace);
    case 9:
      return ExtendedKey(scan::kAltTab);
    case 10:
    case 13:
      return ExtendedKey(scan::kAltEnter);
    default:
      break;
  }
  // Backspace, Tab and Enter share codes 8, 9, 10 and 13 with Ctrl+H, I, J and M, so the switch
  // has to take them first.
  if (ch >= 1 && ch <= 26) ch += 'a' - 1;  // Ctrl+Alt+letter
  if (ch >= 'A' && ch <= 'Z') ch += 'a' - 'A';
  if (ch > 0 && ch < 127) {
    const char c = static_cast<char>(ch);
    for (int row = 0; row < 3; ++row)
      if (auto at = kLetters[row].find(c); at != std::string_view::npos)
        return ExtendedKey(kLetterRowStart[row] + static_cast<int>(at));
    // Alt+= is at index 11, giving 131.
    if (auto at = kDigitRow.find(c); at != std::string_view::npos)
      return ExtendedKey(120 + static_cast<int>(at));
    if (auto at = kShiftedDigitRow.find(c); at != std::string_view::npos)
      return ExtendedKey(120 + static_cast<int>(at));
    for (const auto& [keys, scan_code] : kPunctuation)
      if (keys.find(c) != std::string_view::npos) return ExtendedKey(scan_code);
  }
  // Anything unmatched, negative or above 126 still yields a key.
  return ExtendedKey(scan::kForeign);
}

}  // namespace duv
