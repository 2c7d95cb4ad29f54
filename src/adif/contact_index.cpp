/*
 * Finds repeated contacts with a hash table that compares fingerprints, not the records
 * themselves. FindOrAdd hashes the record, walks the slots from the place its hash names, and
 * either returns the earlier contact's place or appends an entry. Entries stay in the order they
 * were added and slots hold only their numbers, so Grow can rebuild the slots from the entries
 * alone.
 */
#include "adif/contact_index.h"

#include <cstring>
#include <limits>

#include "logstore/record_fields.h"

namespace duv {
namespace {

struct Fingerprint {
  std::uint64_t high;
  std::uint32_t low;
};

// Every step can be undone, so different inputs give different outputs, and the high bits reach
// the low ones that choose the slot.
std::uint64_t Mixed(std::uint64_t h) {
  h ^= h >> 30;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 27;
  h *= 0x94D049BB133111EBull;
  return h ^ (h >> 31);
}

// The callsign upper-cased (a to z only), the date and the time, as the log holds them.
Fingerprint FingerprintOf(const ContactRecord& record) {
  // The three fields fill 10 + 10 + 8 = 28 bytes; the rest must be zero because all 32 are hashed.
  char key[32] = {};
  const std::string_view call = FieldBytes(record, kCallsignField);
  for (std::size_t i = 0; i < call.size(); ++i) {
    const char c = call[i];
    key[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  std::memcpy(key + kCallsignField.width, FieldBytes(record, kDateField).data(), kDateField.width);
  std::memcpy(key + kCallsignField.width + kDateField.width, FieldBytes(record, kTimeField).data(),
              kTimeField.width);
  std::uint64_t words[4];
  std::memcpy(words, key, sizeof words);
  std::uint64_t a = 0x9E3779B97F4A7C15ull, b = 0xC2B2AE3D27D4EB4Full;
  for (std::uint64_t w : words) {
    a = Mixed(a ^ w);
    b = Mixed(b + w * 0x165667B19E3779F9ull);
  }
  return {a, static_cast<std::uint32_t>(b >> 32)};
}

}  // namespace

void ContactIndex::Grow() {
  // The size stays a power of two, which `mask` relies on.
  slots_.assign(slots_.empty() ? 1024 : slots_.size() * 2, 0);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    std::size_t s = entries_[i].high & mask;
    while (slots_[s] != 0) s = (s + 1) & mask;
    slots_[s] = static_cast<std::uint32_t>(i + 1);
  }
}

std::optional<long long> ContactIndex::FindOrAdd(const ContactRecord& record, long long place) {
  // At most half the slots are used, so every walk meets a free one and ends. The 513th contact
  // doubles the first 1024.
  if ((entries_.size() + 1) * 2 > slots_.size()) Grow();
  const Fingerprint print = FingerprintOf(record);
  const std::size_t mask = slots_.size() - 1;
  std::size_t s = print.high & mask;
  for (; slots_[s] != 0; s = (s + 1) & mask) {
    const Entry& entry = entries_[slots_[s] - 1];
    if (entry.high == print.high && entry.low == print.low) return entry.place;
  }
  const bool fits =
      place >= std::numeric_limits<std::int32_t>::min() && place <= std::numeric_limits<std::int32_t>::max();
  entries_.push_back({print.high, print.low, fits ? static_cast<std::int32_t>(place) : 0});
  slots_[s] = static_cast<std::uint32_t>(entries_.size());
  return std::nullopt;
}

}  // namespace duv
