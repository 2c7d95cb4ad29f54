/*
 * Draws a contact record as a card on the console, walking kRecordFields so that labels and values
 * keep that table's order.
 */
#include "record_card/record_card.h"

#include "logstore/record_fields.h"

namespace duv {

// The index counts from 0 and is not checked: it must lie below kRecordFields.size().
std::string NumberedLabel(int index) {
  std::string label(1, '(');
  label += std::to_string(index + 1);
  label += ") ";
  label += kRecordFields[static_cast<std::size_t>(index)].label;
  return label;
}

void DrawRecordCard(Console& con, const ContactRecord& record, long long number, CardPlace place,
                    CardLabels labels) {
  // Comes first, as its fill and border would overwrite the text; it also leaves white on red set
  // for what follows.
  con.DrawPanel(place.top, place.left, place.bottom, place.right, colour::kRed, colour::kWhite);
  con.Locate(place.top, place.left + 1);
  // A number not below zero prints with a leading blank, so its first digit stands at left + 2.
  con.PrintNumber(number);
  for (int index = 0; index < static_cast<int>(kRecordFields.size()); ++index) {
    const RecordField& field = kRecordFields[static_cast<std::size_t>(index)];
    con.Locate(place.FieldRow(index), place.FieldColumn());
    if (labels == CardLabels::Numbered) {
      con.PrintText(NumberedLabel(index), Ending::None);
    } else {
      con.PrintText(field.label, Ending::None);
    }
    con.PrintText(FieldBytes(record, field));
  }
}

}  // namespace duv
