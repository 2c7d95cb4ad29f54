// Which marks confirm a contact for DXCC and VUCC: the card and the LoTW letters do; the eQSL letter
// does not count for them, so its contact is worked only. A contact with none of the three letters
// still waits for a confirmation: a card to send, an upload to make.
#pragma once

#include "core/text.h"
#include "settings/mark_letters.h"

namespace duv {

// The mark in either case; a blank confirms nothing.
inline bool ConfirmsForAwards(char mark, const MarkLetters& letters) {
  const char m = UpperByte(mark);
  return m != ' ' && (m == UpperByte(letters.card) || m == UpperByte(letters.lotw));
}

// No card, LoTW or eQSL letter, in either case.
inline bool WaitsForConfirmation(char mark, const MarkLetters& letters) {
  const char m = UpperByte(mark);
  return m != UpperByte(letters.card) && m != UpperByte(letters.lotw) && m != UpperByte(letters.eqsl);
}

}  // namespace duv
