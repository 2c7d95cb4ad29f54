// The contacts an import must not add twice, by callsign (in upper case), date and time. Each is
// held as a 96-bit fingerprint of the three and where the first of them stands: 16 bytes a contact
// and a 4-byte slot, so the index of a log of millions stays in tens of megabytes. Two different
// contacts share a fingerprint with a chance of about n^2 / 2^97 (below 10^-16 for ten million).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "logstore/contact_record.h"

namespace duv {

class ContactIndex {
 public:
  // Where a contact with the same callsign, date and time was added before (the `place` it was
  // given), or nothing, and then this one is added at `place`. A place beyond 32 bits is kept as 0.
  std::optional<long long> FindOrAdd(const ContactRecord& record, long long place);
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::uint64_t high;
    std::uint32_t low;
    std::int32_t place;
  };
  void Grow();

  std::vector<Entry> entries_;
  std::vector<std::uint32_t> slots_;  // 1 + the entry's index, 0 for a free slot
};

}  // namespace duv
