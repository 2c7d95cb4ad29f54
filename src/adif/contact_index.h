// The rule of "the same contact", which both the import's duplicate check and the listener follow:
// the same callsign (in upper case), on the same band, in the same mode, starting within a minute
// of each other. The times are compared as the log's clock shows them, so a local time in the hour
// the clocks pass twice stands for both its readings. A record with no readable date and time is
// the same as another only with the very same date and time text.
//
// Each contact is held as a 64-bit fingerprint of callsign, band and mode, its start in seconds and
// where it stands: 20 bytes a contact, in blocks that never move, and a 4-byte slot, so the index
// of a log of millions stays in tens of megabytes and never holds two copies of itself while it
// grows. Two callsigns share a fingerprint with a chance of about n^2 / 2^65 per minute of the log,
// far below one in a billion for ten million contacts.
#pragma once

#include <cstdint>
#include <memory>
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
  ContactIndex();
  ~ContactIndex();
  ContactIndex(ContactIndex&&) noexcept;
  ContactIndex& operator=(ContactIndex&&) noexcept;
  ContactIndex(const ContactIndex&) = delete;
  ContactIndex& operator=(const ContactIndex&) = delete;

  // Where the same contact was added before (the `place` it was given), or nothing, and then this
  // one is added at `place`. A place beyond 32 bits is kept as 0.
  std::optional<long long> FindOrAdd(const ContactRecord& record, long long place);
  // Only looks.
  std::optional<long long> Find(const ContactRecord& record) const;
  void Add(const ContactRecord& record, long long place);
  // The same for a key worked out before, so that a look and an add work it out once.
  std::optional<long long> Find(const ContactKey& key) const;
  void Add(const ContactKey& key, long long place);
  std::size_t size() const { return size_; }

 private:
  struct Block;
  void Grow();
  std::size_t SlotOf(std::uint64_t print, std::int64_t bucket) const;

  std::vector<std::unique_ptr<Block>> blocks_;  // the contacts in the order added
  std::size_t size_ = 0;
  std::vector<std::uint32_t> slots_;  // 1 + the contact's number, 0 for a free slot
};

}  // namespace duv
