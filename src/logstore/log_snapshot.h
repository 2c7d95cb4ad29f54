// The log's records read once, straight from the file and for reading only, without its lock: an
// export or a dry run must work while the logbook runs, and must never create or change the log.
// The logbook writes each record whole in one positioned write; one rewritten at the very moment it
// is read may come out as it was, as it becomes, or (the kernel promises nothing finer) a mix of the
// two, and the log itself is never at risk. Records added after the reading began are not in it.
#pragma once

#include <cstddef>
#include <string>

#include "logstore/contact_record.h"
#include "logstore/file_api.h"
#include "logstore/page_aligned.h"

namespace duv {

struct LogSnapshot {
  bool exists = true;
  PageVector<ContactRecord> records;  // read straight into, so on a page
  std::size_t stray_bytes = 0;        // a last part shorter than a record, never counted by the logbook
};

// Throws FatalError naming the reason. A missing log is empty when `missing_is_empty`.
LogSnapshot ReadLogSnapshot(const std::string& path, bool missing_is_empty, FileApi& files = PosixFiles());

}  // namespace duv
