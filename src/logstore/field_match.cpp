#include "logstore/field_match.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>

namespace duv {
namespace {

// Whole 64-byte stretches: the masks of each are built from four 16-byte compares.
constexpr std::size_t kStretch = 64;

std::size_t RecordsIn(std::string_view run) { return run.size() / kRecordSize; }

#if defined(__SSE2__)
// Bit t set where byte t of the 64 bytes at `bytes` equals `wanted`.
std::uint64_t BytesEqual(const char* bytes, __m128i wanted) {
  std::uint64_t mask = 0;
  for (std::size_t part = 0; part < 4; ++part) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
    const auto bits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, wanted)));
    mask |= static_cast<std::uint64_t>(bits) << (16 * part);
  }
  return mask;
}
#endif

}  // namespace

FieldPrefix::FieldPrefix(const RecordField& field, std::string_view key)
    : kind_(Kind::Bytes), offset_(field.offset), key_(key) {
  if (key.empty()) {
    kind_ = Kind::Always;
  } else if (key.size() > field.width) {
    kind_ = Kind::Never;
  } else if (key.size() <= 2 * sizeof(std::uint64_t) &&
             field.offset + (key.size() + 7) / 8 * sizeof(std::uint64_t) <= kRecordSize) {
    // Each word is loaded from inside the record: for the callsign and the grid it always is.
    kind_ = Kind::Words;
    std::array<unsigned char, 2 * sizeof(std::uint64_t)> bytes{};
    std::array<unsigned char, 2 * sizeof(std::uint64_t)> mask{};
    std::memcpy(bytes.data(), key.data(), key.size());
    std::fill_n(mask.begin(), key.size(), static_cast<unsigned char>(0xFF));
    std::memcpy(word_.data(), bytes.data(), bytes.size());
    std::memcpy(mask_.data(), mask.data(), mask.size());
  }
}

std::size_t FieldPrefix::First(std::string_view run, bool matching) const {
  const std::size_t count = RecordsIn(run);
  if (kind_ == Kind::Always || kind_ == Kind::Never) return (kind_ == Kind::Always) == matching ? 0 : count;
  const char* record = run.data();
  for (std::size_t i = 0; i < count; ++i, record += kRecordSize)
    if (In(record) == matching) return i;
  return count;
}

FieldHolds::FieldHolds(const RecordField& field, std::string_view key)
    : offset_(field.offset), width_(field.width), key_(key) {
  if (key.empty() || key.size() > width_) return;
  const std::size_t last_start = width_ - key.size();  // the last place in the field the key may start
  for (std::size_t stretch = 0; stretch < kRecordSize; ++stretch) {
    std::uint64_t mask = 0;
    for (std::size_t t = 0; t < kStretch; ++t) {
      const std::size_t in_record = (stretch * kStretch + t) % kRecordSize;
      if (in_record >= offset_ && in_record - offset_ <= last_start) mask |= std::uint64_t{1} << t;
    }
    starts_[stretch] = mask;
  }
}

bool FieldHolds::In(const char* record) const {
  if (key_.size() > width_) return false;
  return std::string_view(record + offset_, width_).find(key_) != std::string_view::npos;
}

std::size_t FieldHolds::First(std::string_view run) const {
  const std::size_t count = RecordsIn(run);
  if (key_.empty()) return 0;
  if (key_.size() > width_) return count;
  std::size_t from_record = 0;
#if defined(__SSE2__)
  // Places where the key's first and last characters both stand, kept only where the key may start;
  // the few left are checked whole.
  const std::size_t size = count * kRecordSize;
  const std::size_t last = key_.size() - 1;
  const __m128i first_char = _mm_set1_epi8(key_.front());
  const __m128i last_char = _mm_set1_epi8(key_.back());
  std::size_t at = 0;
  for (std::size_t stretch = 0; at + kStretch + last <= size; at += kStretch, ++stretch) {
    if (stretch == kRecordSize) stretch = 0;
    std::uint64_t places = starts_[stretch] & BytesEqual(run.data() + at, first_char) &
                           BytesEqual(run.data() + at + last, last_char);
    while (places != 0) {
      const std::size_t place = at + static_cast<std::size_t>(__builtin_ctzll(places));
      if (std::memcmp(run.data() + place, key_.data(), key_.size()) == 0) return place / kRecordSize;
      places &= places - 1;
    }
  }
  // The record the stretches stopped in and those after it, one by one.
  from_record = at / kRecordSize;
#endif
  const char* record = run.data() + from_record * kRecordSize;
  for (std::size_t i = from_record; i < count; ++i, record += kRecordSize)
    if (In(record)) return i;
  return count;
}

}  // namespace duv
