/*
 * Reduces a record to a ContactKey and finds keys again through an open-addressed hash table. The
 * slots hold only contact numbers; fingerprints, starts and places lie in the blocks, from which
 * Grow can rebuild the slots at any size. Add files a contact under the bucket of its own minute
 * alone, so Find has to look in the buckets beside it as well. Add grows the table before it is
 * more than half full, and both probe loops rely on that: they end only at a match or a free slot.
 */
#include "adif/contact_index.h"

#include <cstdlib>
#include <limits>
#include <span>
#include <string>

#include "core/text.h"
#include "logstore/record_fields.h"
#include "station/band_table.h"
#include "station/contact_time.h"

namespace duv {
namespace {

// Multiplying carries bits upward only, so the shifts bring the high ones down again; SlotOf keeps
// just the low bits, which must depend on the whole value.
std::uint64_t Mixed(std::uint64_t h) {
  h ^= h >> 30;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 27;
  h *= 0x94D049BB133111EBull;
  return h ^ (h >> 31);
}

// An FNV-1a step. Without the cast a byte above 127 would be sign-extended where char is signed
// and flip the upper bits too, giving another hash than where char is unsigned.
std::uint64_t Step(std::uint64_t h, char c) { return (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull; }

std::uint64_t HashOf(std::string_view bytes, std::uint64_t h) {
  for (const char c : bytes) h = Step(h, c);
  return Mixed(h);
}

// The same for the bytes in upper case.
std::uint64_t HashOfUpper(std::string_view bytes, std::uint64_t h) {
  for (const char c : bytes) h = Step(h, UpperByte(c));
  return Mixed(h);
}

// The number of MHz a field's text gives, as strtod reads it: a plain decimal of the field's few
// digits is the quotient of two integers a double holds exactly, which division rounds once, as
// strtod rounds; any other text is left to strtod.
std::optional<double> MhzOf(std::string_view text) {
  std::uint64_t digits = 0, scale = 1;
  bool point = false, plain = true;
  int count = 0;
  for (const char c : text) {
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9' && count < 15) {
      // "7.035" gives digits 7035 and scale 1000. Fifteen digits stay below 2^53, so both integers
      // are exact as doubles; a sixteenth digit, leading zeros counted, sends the text to strtod.
      digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
      ++count;
      if (point) scale *= 10;
    } else {
      plain = false;
      break;
    }
  }
  if (plain && count > 0) return static_cast<double>(digits) / static_cast<double>(scale);
  const std::string copy(text);
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  // Text left over after the number makes it no frequency. An empty text would pass here as 0, but
  // HashOfBand has dealt with that before it calls.
  if (end == copy.c_str() + copy.size()) return value;
  return std::nullopt;
}

// The band a record's MHz lie in, hashed onto `h`; a text that is no frequency of a band stands for
// itself, after a '?'.
std::uint64_t HashOfBand(const ContactRecord& record, std::uint64_t h) {
  // Hashing the band and not the digits lets 7.035 and 7.1 agree. Records with no frequency agree
  // with each other, and the '?' keeps odd text from hashing like a band's name.
  const std::string_view mhz = TrimBlanks(FieldBytes(record, kMhzField));
  if (mhz.empty()) return Mixed(h);
  if (const auto value = MhzOf(mhz)) {
    if (const auto band = BandFor(*value)) return HashOf(*band, h);
  }
  return HashOf(mhz, Step(h, '?'));
}

// Days from 1 January 1970 of a Gregorian date.
std::int64_t DaysFromCivil(int year, int month, int day) {
  // The year is counted from March, so that a leap day comes last: January and February belong to
  // the year before. 1 January 1970 becomes year 1969, era 4, yoe 369, doy 306 and doe 135080;
  // 584388 + 135080 - 719468 is 0.
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yoe = year - era * 400;
  const std::int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace

// Callsign, band and mode are hashed in a chain, each starting from the result of the one before,
// so the order of the calls is part of the fingerprint. Changing it, or a seed, changes every key,
// which matters only if keys are kept beyond one index.
ContactKey ContactKeyOf(const ContactRecord& record) {
  ContactKey key;
  const std::uint64_t call =
      HashOfUpper(TrimBlanks(FieldBytes(record, kCallsignField)), 0xCBF29CE484222325ull);
  key.print = HashOfUpper(TrimBlanks(FieldBytes(record, kModeField)), HashOfBand(record, call + 1) + 2);
  const auto date = ParseLogDate(FieldBytes(record, kDateField));
  const auto time = ParseLogTime(FieldBytes(record, kTimeField));
  if (date && time) {
    // 2 January 1970 at 00:01:30 gives 1 * 86400 + 90 = 86490.
    key.start = DaysFromCivil(date->year, date->month, date->day) * 86400 + std::int64_t{time->hour} * 3600 +
                std::int64_t{time->minute} * 60 + time->second;
  } else {
    key.timed = false;
    std::uint64_t h = 0x84222325CBF29CE4ull;
    for (const char c : FieldBytes(record, kDateField)) h = Step(h, c);
    key.start = static_cast<std::int64_t>(HashOf(FieldBytes(record, kTimeField), h));
  }
  return key;
}

// A block of contacts, in the order added: never moved once made.
struct ContactIndex::Block {
  // The upper bits of a contact's number pick the block and the lower 16 the place in it: number
  // 65537 is place 1 of block 1.
  static constexpr std::size_t kBits = 16;
  static constexpr std::size_t kSize = std::size_t{1} << kBits;
  std::uint64_t prints[kSize];
  std::int64_t starts[kSize];
  std::int32_t places[kSize];
  std::uint64_t timed[kSize / 64];  // a bit for each: the start was readable

  bool Timed(std::size_t at) const { return ((timed[at / 64] >> (at % 64)) & 1) != 0; }
  void SetTimed(std::size_t at, bool is) {
    // Writes the bit either way, since a new block's memory is not zeroed and may hold a stray 1.
    const std::uint64_t bit = std::uint64_t{1} << (at % 64);
    timed[at / 64] = is ? timed[at / 64] | bit : timed[at / 64] & ~bit;
  }
};

namespace {

// A start within a minute of another lies in its minute's bucket or one beside it.
constexpr std::int64_t kBucketSeconds = kSameContactSeconds;

// Rounds down below zero too, where plain division would round towards it: 59 is in bucket 0, -1
// and -60 in bucket -1, -61 in bucket -2.
std::int64_t BucketOf(std::int64_t start) {
  return start >= 0 ? start / kBucketSeconds : (start - kBucketSeconds + 1) / kBucketSeconds;
}

std::int64_t HomeOf(const ContactKey& key) { return key.timed ? BucketOf(key.start) : key.start; }

}  // namespace

// Defaulted here and not in the header, because destroying a unique_ptr<Block> needs the whole of
// Block.
ContactIndex::ContactIndex() = default;
ContactIndex::~ContactIndex() = default;
ContactIndex::ContactIndex(ContactIndex&&) noexcept = default;
ContactIndex& ContactIndex::operator=(ContactIndex&&) noexcept = default;

// The mask works only for a power of two, which Grow keeps to (1024, then doubled), and never for
// an empty table; callers see to that first.
std::size_t ContactIndex::SlotOf(std::uint64_t print, std::int64_t bucket) const {
  return Mixed(print ^ static_cast<std::uint64_t>(bucket) * 0x9E3779B97F4A7C15ull) & (slots_.size() - 1);
}

void ContactIndex::Grow() {
  const std::size_t slots = slots_.empty() ? 1024 : slots_.size() * 2;
  std::vector<std::uint32_t>().swap(slots_);  // let go before the larger table is taken
  slots_.assign(slots, 0);
  const std::size_t mask = slots_.size() - 1;
  // Entering the contacts in the order added keeps the earlier of two with the same home first on
  // the probe path, as before the growth.
  for (std::size_t i = 0; i < size_; ++i) {
    const Block& block = *blocks_[i >> Block::kBits];
    const std::size_t at = i & (Block::kSize - 1);
    std::size_t s = SlotOf(block.prints[at], block.Timed(at) ? BucketOf(block.starts[at]) : block.starts[at]);
    while (slots_[s] != 0) s = (s + 1) & mask;
    slots_[s] = static_cast<std::uint32_t>(i + 1);
  }
}

std::optional<long long> ContactIndex::Find(const ContactKey& key) const {
  if (slots_.empty()) return std::nullopt;
  const std::size_t mask = slots_.size() - 1;
  const std::int64_t home = HomeOf(key);
  // A timed start of 125 is in bucket 2, and its matches, 65 to 185, lie in buckets 1 to 3. The
  // own bucket is tried first and the first match wins, which need not be the nearest. An
  // unreadable time has one exact home.
  const std::int64_t near[] = {home, key.timed ? home - 1 : home, key.timed ? home + 1 : home};
  for (const std::int64_t bucket : std::span(near, key.timed ? 3 : 1)) {
    for (std::size_t s = SlotOf(key.print, bucket); slots_[s] != 0; s = (s + 1) & mask) {
      const std::size_t i = slots_[s] - 1;
      const Block& block = *blocks_[i >> Block::kBits];
      const std::size_t at = i & (Block::kSize - 1);
      // Neighbours on a probe path may belong to other keys, so the slot alone proves nothing.
      if (block.prints[at] != key.print || block.Timed(at) != key.timed) continue;
      const std::int64_t start = block.starts[at];
      if (key.timed ? std::llabs(start - key.start) <= kSameContactSeconds : start == key.start)
        return block.places[at];
    }
  }
  return std::nullopt;
}

void ContactIndex::Add(const ContactKey& key, long long place) {
  // With 1024 slots the 512th contact still fits and the 513th doubles the table. The first Add
  // makes it.
  if ((size_ + 1) * 2 > slots_.size()) Grow();
  const std::size_t mask = slots_.size() - 1;
  std::size_t s = SlotOf(key.print, HomeOf(key));
  while (slots_[s] != 0) s = (s + 1) & mask;
  if ((size_ >> Block::kBits) == blocks_.size()) blocks_.push_back(std::make_unique_for_overwrite<Block>());
  Block& block = *blocks_[size_ >> Block::kBits];
  const std::size_t at = size_ & (Block::kSize - 1);
  const bool fits =
      place >= std::numeric_limits<std::int32_t>::min() && place <= std::numeric_limits<std::int32_t>::max();
  block.prints[at] = key.print;
  block.SetTimed(at, key.timed);
  block.starts[at] = key.start;
  block.places[at] = fits ? static_cast<std::int32_t>(place) : 0;
  // Written last: if taking memory for a block throws, no slot points to a contact that was not
  // filled in.
  slots_[s] = static_cast<std::uint32_t>(++size_);
}

std::optional<long long> ContactIndex::Find(const ContactRecord& record) const {
  return Find(ContactKeyOf(record));
}

void ContactIndex::Add(const ContactRecord& record, long long place) { Add(ContactKeyOf(record), place); }

// A match is not added, so matches do not chain: after a start at 0, one at 50 is found and left
// out, and one at 100 is then new, being 100 seconds from the only start held.
std::optional<long long> ContactIndex::FindOrAdd(const ContactRecord& record, long long place) {
  const ContactKey key = ContactKeyOf(record);
  if (const auto at = Find(key)) return at;
  Add(key, place);
  return std::nullopt;
}

}  // namespace duv
