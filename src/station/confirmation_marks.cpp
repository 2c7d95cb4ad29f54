/*
 * Links each QSL service to its mark letter, applies a confirmation to the one mark byte a contact
 * holds, and names the ADIF field for that byte. Confirm takes a new letter from MarkOf, and
 * StandardMarkField tests a mark against the same letters.
 */
#include "station/confirmation_marks.h"

#include "core/text.h"

namespace duv {

std::string_view ServiceName(QslService service) {
  switch (service) {
    case QslService::Card:
      return "card";
    case QslService::Lotw:
      return "LoTW";
    case QslService::Eqsl:
      return "eQSL";
  }
  return "";
}

char MarkOf(QslService service, const MarkLetters& letters) {
  switch (service) {
    case QslService::Card:
      return letters.card;
    case QslService::Lotw:
      return letters.lotw;
    case QslService::Eqsl:
      return letters.eqsl;
  }
  return ' ';
}

ConfirmedMark Confirm(char current, QslService service, const MarkLetters& letters) {
  const char held = UpperByte(current);
  // Already hands back current and not held, so the stored byte keeps its case.
  if (held == letters.card || held == letters.lotw) return {MarkChange::Already, current};
  if (held == letters.eqsl) {
    if (service == QslService::Eqsl) return {MarkChange::Already, current};
    return {MarkChange::Upgraded, MarkOf(service, letters)};
  }
  // Every other byte ends here, N and blank alike, and is replaced by the service's letter.
  return {MarkChange::Set, MarkOf(service, letters)};
}

MarkAsAdif StandardMarkField(char mark, const MarkLetters& letters) {
  const char held = UpperByte(mark);
  if (held == letters.card) return {"QSL_RCVD", "Y"};
  if (held == letters.lotw) return {"LOTW_QSL_RCVD", "Y"};
  if (held == letters.eqsl) return {"EQSL_QSL_RCVD", "Y"};
  if (held == 'N') return {"QSL_RCVD", "N"};
  return {};
}

}  // namespace duv
