#include "adif/contact_index.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <span>
#include <string>

#include "core/text.h"
#include "logstore/record_fields.h"
#include "station/band_table.h"
#include "station/contact_time.h"

namespace duv {
namespace {

std::uint64_t Mixed(std::uint64_t h) {
  h ^= h >> 30;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 27;
  h *= 0x94D049BB133111EBull;
  return h ^ (h >> 31);
}

std::uint64_t HashOf(std::string_view bytes, std::uint64_t h) {
  for (const char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
  return Mixed(h);
}

// The band a record's MHz lie in; a text that is no frequency of a band stands for itself.
std::string BandOf(const ContactRecord& record) {
  const std::string mhz(TrimBlanks(FieldBytes(record, kMhzField)));
  if (mhz.empty()) return {};
  char* end = nullptr;
  const double value = std::strtod(mhz.c_str(), &end);
  if (end == mhz.c_str() + mhz.size()) {
    if (const auto band = BandFor(value)) return std::string(*band);
  }
  return "?" + mhz;
}

// Days from 1 January 1970 of a Gregorian date.
std::int64_t DaysFromCivil(int year, int month, int day) {
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yoe = year - era * 400;
  const std::int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

std::int64_t BucketOf(std::int64_t start) {
  return start >= 0 ? start / kSameContactSeconds : (start - kSameContactSeconds + 1) / kSameContactSeconds;
}

}  // namespace

ContactKey ContactKeyOf(const ContactRecord& record) {
  ContactKey key;
  const std::string call = UpperCase(TrimBlanks(FieldBytes(record, kCallsignField)));
  const std::string mode = UpperCase(TrimBlanks(FieldBytes(record, kModeField)));
  key.print = HashOf(mode, HashOf(BandOf(record), HashOf(call, 0xCBF29CE484222325ull) + 1) + 2);
  const auto date = ParseLogDate(FieldBytes(record, kDateField));
  const auto time = ParseLogTime(FieldBytes(record, kTimeField));
  if (date && time) {
    key.start = DaysFromCivil(date->year, date->month, date->day) * 86400 + std::int64_t{time->hour} * 3600 +
                std::int64_t{time->minute} * 60 + time->second;
  } else {
    key.timed = false;
    std::string both(FieldBytes(record, kDateField));
    both.append(FieldBytes(record, kTimeField));
    key.start = static_cast<std::int64_t>(HashOf(both, 0x84222325CBF29CE4ull));
  }
  return key;
}

std::size_t ContactIndex::SlotOf(std::uint64_t print, std::int64_t bucket) const {
  return Mixed(print ^ static_cast<std::uint64_t>(bucket) * 0x9E3779B97F4A7C15ull) & (slots_.size() - 1);
}

void ContactIndex::Grow() {
  slots_.assign(slots_.empty() ? 1024 : slots_.size() * 2, 0);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    std::size_t s = SlotOf(e.print, e.timed ? BucketOf(e.start) : e.start);
    while (slots_[s] != 0) s = (s + 1) & mask;
    slots_[s] = static_cast<std::uint32_t>(i + 1);
  }
}

std::optional<long long> ContactIndex::Find(const ContactKey& key) const {
  if (slots_.empty()) return std::nullopt;
  const std::size_t mask = slots_.size() - 1;
  // A start within a minute lies in this minute's bucket or one beside it; an unreadable date and
  // time is its own bucket.
  const std::int64_t home = key.timed ? BucketOf(key.start) : key.start;
  const std::int64_t near[] = {home, key.timed ? home - 1 : home, key.timed ? home + 1 : home};
  for (const std::int64_t bucket : std::span(near, key.timed ? 3 : 1)) {
    for (std::size_t s = SlotOf(key.print, bucket); slots_[s] != 0; s = (s + 1) & mask) {
      const Entry& e = entries_[slots_[s] - 1];
      if (e.print != key.print || e.timed != key.timed) continue;
      if (key.timed ? std::llabs(e.start - key.start) <= kSameContactSeconds : e.start == key.start)
        return e.place;
    }
  }
  return std::nullopt;
}

void ContactIndex::Add(const ContactKey& key, long long place) {
  if ((entries_.size() + 1) * 2 > slots_.size()) Grow();
  const std::size_t mask = slots_.size() - 1;
  std::size_t s = SlotOf(key.print, key.timed ? BucketOf(key.start) : key.start);
  while (slots_[s] != 0) s = (s + 1) & mask;
  const bool fits =
      place >= std::numeric_limits<std::int32_t>::min() && place <= std::numeric_limits<std::int32_t>::max();
  entries_.push_back({key.print, key.start, fits ? static_cast<std::int32_t>(place) : 0, key.timed});
  slots_[s] = static_cast<std::uint32_t>(entries_.size());
}

std::optional<long long> ContactIndex::Find(const ContactRecord& record) const {
  return Find(ContactKeyOf(record));
}

void ContactIndex::Add(const ContactRecord& record, long long place) { Add(ContactKeyOf(record), place); }

std::optional<long long> ContactIndex::FindOrAdd(const ContactRecord& record, long long place) {
  const ContactKey key = ContactKeyOf(record);
  if (const auto at = Find(key)) return at;
  Add(key, place);
  return std::nullopt;
}

}  // namespace duv
