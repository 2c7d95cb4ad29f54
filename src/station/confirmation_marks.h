// What a confirmation does to a contact's one-letter mark, and how the marks travel as ADIF fields.
// A card and a LoTW match are both strong; an eQSL counts for fewer awards, so it gives way to
// either, and nothing ever gives way to it.
#pragma once

#include <string_view>

#include "settings/mark_letters.h"

namespace duv {

enum class QslService { Card, Lotw, Eqsl };

std::string_view ServiceName(QslService service);  // "card", "LoTW", "eQSL"
char MarkOf(QslService service, const MarkLetters& letters);

enum class MarkChange { Set, Already, Upgraded };

struct ConfirmedMark {
  MarkChange change = MarkChange::Set;
  char mark = ' ';  // the byte the record holds afterwards
};

// `current` is the record's mark byte as stored (in either case).
ConfirmedMark Confirm(char current, QslService service, const MarkLetters& letters);

// The program's own ADIF field that carries the mark letter as it is, whatever its meaning.
inline constexpr std::string_view kMarkField = "APP_DUVLOG_MARK";

// The standard field a mark is written as: QSL_RCVD for the card letter (and for N, with the value
// N), LOTW_QSL_RCVD and EQSL_QSL_RCVD for theirs; empty for a blank or any other letter.
struct MarkAsAdif {
  std::string_view field;
  std::string_view value;
};
MarkAsAdif StandardMarkField(char mark, const MarkLetters& letters);

}  // namespace duv
