// The rule of "the same contact", which both the import's duplicate check and the listener follow:
// the same callsign (in upper case), on the same band, in the same mode, starting within a minute
// of each other. The times are compared as the log's clock shows them, so a local time in the hour
// the clocks pass twice stands for both its readings. A record with no readable date and time is
// the same as another only with the very same date and time text.
//
// Each contact is held as a 64-bit fingerprint of callsign, band and mode, its start in seconds and
// where it stands: 24 bytes a contact and a 4-byte slot, so the index of a log of millions stays in
// tens of megabytes. Two callsigns share a fingerprint with a chance of about n^2 / 2^65 per minute
// of the log, far below one in a billion for ten million contacts.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "logstore/contact_record.h"

namespace duv {

// What two records must share to be one contact, and their starts, as the index compares them.
struct ContactKey {
  std::uint64_t print = 0;  // callsign, band and mode
  std::int64_t start = 0;   // seconds on the log's clock, or a fingerprint of unreadable date and time
  bool timed = true;        // false: `start` is that fingerprint, compared exactly
};

ContactKey ContactKeyOf(const ContactRecord& record);

// How far apart two starts may be and still be one contact.
inline constexpr std::int64_t kSameContactSeconds = 60;

class ContactIndex {
 public:
  // Where the same contact was added before (the `place` it was given), or nothing, and then this
  // one is added at `place`. A place beyond 32 bits is kept as 0.
  std::optional<long long> FindOrAdd(const ContactRecord& record, long long place);
  // Only looks.
  std::optional<long long> Find(const ContactRecord& record) const;
  void Add(const ContactRecord& record, long long place);
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::uint64_t print;
    std::int64_t start;
    std::int32_t place;
    bool timed;
  };
  std::optional<long long> Find(const ContactKey& key) const;
  void Add(const ContactKey& key, long long place);
  void Grow();
  std::size_t SlotOf(std::uint64_t print, std::int64_t bucket) const;

  std::vector<Entry> entries_;
  std::vector<std::uint32_t> slots_;  // 1 + the entry's index, 0 for a free slot
};

}  // namespace duv
