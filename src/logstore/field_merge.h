// An edit saved over a record another writer changed since it was shown: field by field, what only
// one side changed takes that side's value; a field both changed, to different values, is the
// operator's to choose.
#pragma once

#include <cstddef>
#include <vector>

#include "logstore/contact_record.h"

namespace duv {

struct FieldMerge {
  ContactRecord merged{};              // the conflicting fields hold the edit's values
  std::vector<std::size_t> conflicts;  // places in kRecordFields, in record order
};

// `shown` is the record as the operator was shown it, `edited` as the operator left it, `now` as the
// log holds it at the save.
FieldMerge MergeFields(const ContactRecord& shown, const ContactRecord& edited, const ContactRecord& now);

}  // namespace duv
