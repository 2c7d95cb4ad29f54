// The seven fields of a contact in record order: the label its cards show, its width and its place
// in the 45 bytes. The screens, the ADIF converter and the tests all take the fields from this table.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <span>
#include <string_view>

#include "core/text.h"
#include "logstore/contact_record.h"

namespace duv {

struct RecordField {
  std::string_view label;  // "CALLSIGN: "; the item editor puts "(1) " before it
  std::size_t width;
  std::size_t offset;  // the field's first byte in the record
};

inline constexpr RecordField kCallsignField{"CALLSIGN: ", sizeof ContactRecord::callsign,
                                            offsetof(ContactRecord, callsign)};
inline constexpr RecordField kGridField{"GRID: ", sizeof ContactRecord::grid, offsetof(ContactRecord, grid)};
inline constexpr RecordField kDateField{"DATE: ", sizeof ContactRecord::date, offsetof(ContactRecord, date)};
inline constexpr RecordField kTimeField{"TIME: ", sizeof ContactRecord::time, offsetof(ContactRecord, time)};
inline constexpr RecordField kMhzField{"FREQUENCY: ", sizeof ContactRecord::mhz,
                                       offsetof(ContactRecord, mhz)};
inline constexpr RecordField kModeField{"MODE: ", sizeof ContactRecord::mode, offsetof(ContactRecord, mode)};
inline constexpr RecordField kConfirmedField{"CONFIRMED: ", sizeof ContactRecord::confirmed,
                                             offsetof(ContactRecord, confirmed)};

inline constexpr std::array<RecordField, 7> kRecordFields{
    kCallsignField, kGridField, kDateField, kTimeField, kMhzField, kModeField, kConfirmedField};

// The table covers the record, each field right after the one before it.
constexpr bool FieldsTileTheRecord() {
  std::size_t next = 0;
  for (const RecordField& field : kRecordFields) {
    if (field.offset != next) return false;
    next += field.width;
  }
  return next == kRecordSize;
}
static_assert(FieldsTileTheRecord());

// The field in place, its whole width, blanks included.
inline std::string_view FieldBytes(const ContactRecord& record, const RecordField& field) {
  return {reinterpret_cast<const char*>(&record) + field.offset, field.width};
}
inline std::span<char> WritableField(ContactRecord& record, const RecordField& field) {
  return {reinterpret_cast<char*>(&record) + field.offset, field.width};
}

// The text fitted to the field: cut, or filled with blanks.
inline void StoreField(ContactRecord& record, const RecordField& field, std::string_view text) {
  const std::span<char> to = WritableField(record, field);
  const std::size_t kept = std::min(text.size(), field.width);
  if (kept > 0) std::memmove(to.data(), text.data(), kept);
  std::memset(to.data() + kept, ' ', field.width - kept);
}

}  // namespace duv
