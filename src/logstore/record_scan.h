// A pass over records from..last a run at a time: the whole records the block read ahead holds, in
// place, so a scan compares many records at once and copies none it does not show.
#pragma once

#include <cstddef>
#include <string_view>

#include "logstore/contact_record.h"
#include "logstore/log_store.h"

namespace duv {

// visit(run) gets the next run of whole records, 45 bytes each, and returns how many of them it went
// past: fewer than the run holds stops the pass at that record. A record the file does not hold whole
// (the log cut short by another program) comes as ReadContact gives it, zeros for what is missing; a
// failing read ends the pass with ReadContact's failure. Returns the record the pass stopped at, or
// last + 1.
template <typename Visit>
long long VisitRecords(LogStore& log, long long from, long long last, Visit visit) {
  for (long long n = from; n <= last;) {
    std::string_view run = log.RecordsFrom(n, last);
    if (run.empty()) {
      log.ReadContact(n);
      run = BytesOf(log.CurrentRecord());
    }
    const std::size_t count = run.size() / kRecordSize;
    const std::size_t passed = visit(run);
    if (passed < count) return n + static_cast<long long>(passed);
    n += static_cast<long long>(count);
  }
  return last + 1;
}

}  // namespace duv
