// The letters of the confirmation mark: a QSL card, a LoTW match, an eQSL. A card or LoTW confirms
// a contact for DXCC and VUCC; an eQSL does not count for them, so its contact is worked only.
#pragma once

namespace duv {

struct ConfirmationMarks {
  char card = 'Y';
  char lotw = 'L';
  char eqsl = 'E';

  // The mark's letter in either case.
  bool ConfirmsForAwards(char mark) const { return Same(mark, card) || Same(mark, lotw); }

 private:
  static char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
  static bool Same(char a, char b) { return a != ' ' && Upper(a) == Upper(b); }
};

}  // namespace duv
