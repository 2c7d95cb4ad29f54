// The card a record is shown on: a panel with the record's number in its top border and the seven
// fields inside it, one a row, each behind its label. The editor's card, its item list and the
// callsign search's card differ only in where the panel stands and in the item list's numbers.
#pragma once

#include <string>

#include "logstore/contact_record.h"
#include "screen/console.h"

namespace duv {

struct CardPlace {
  int top, left, bottom, right;  // the panel's corners

  int FieldRow(int index) const { return top + 1 + index; }
  int FieldColumn() const { return left + 2; }
};

enum class CardLabels { Plain, Numbered };

// "(1) CALLSIGN: " for the first field: the item list's label, and the prompt that retypes it.
std::string NumberedLabel(int index);

// Drawn over what the screen shows; the tones and the questions around it are the caller's.
void DrawRecordCard(Console& con, const ContactRecord& record, long long number, CardPlace place,
                    CardLabels labels);

}  // namespace duv
