// Which marks confirm a contact for DXCC and VUCC: the card and the LoTW letters do; the eQSL letter
// does not count for them, so its contact is worked only. A contact with none of the three letters
// still waits for a confirmation: a card to send, an upload to make.
#pragma once

#include "settings/mark_letters.h"

namespace duv {

// The mark in either case; a blank confirms nothing.
inline bool ConfirmsForAwards(char mark, const MarkLetters& letters) {
  const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  const char m = upper(mark);
  return m != ' ' && (m == upper(letters.card) || m == upper(letters.lotw));
}

// No card, LoTW or eQSL letter, in either case.
inline bool WaitsForConfirmation(char mark, const MarkLetters& letters) {
  const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  const char m = upper(mark);
  return m != upper(letters.card) && m != upper(letters.lotw) && m != upper(letters.eqsl);
}

}  // namespace duv
