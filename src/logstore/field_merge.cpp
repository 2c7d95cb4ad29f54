/*
 * Builds the merged record from the log's present bytes and lays over it each field the operator
 * changed, a conflict being one the log changed as well.
 */
#include "logstore/field_merge.h"

#include <cstring>

#include "logstore/record_fields.h"

namespace duv {

FieldMerge MergeFields(const ContactRecord& shown, const ContactRecord& edited, const ContactRecord& now) {
  FieldMerge merge;
  merge.merged = now;
  for (std::size_t i = 0; i < kRecordFields.size(); ++i) {
    const RecordField& field = kRecordFields[i];
    const auto mine = FieldBytes(edited, field), before = FieldBytes(shown, field),
               theirs = FieldBytes(now, field);
    if (mine == before || mine == theirs) continue;  // theirs stands
    // The line above let equal values through, so here both sides changed and differ.
    if (theirs != before) merge.conflicts.push_back(i);
    std::memcpy(WritableField(merge.merged, field).data(), mine.data(), field.width);
  }
  return merge;
}

}  // namespace duv
