#include "logstore/field_match.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>

namespace duv {
namespace {

std::size_t RecordsIn(std::string_view run) { return run.size() / kRecordSize; }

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
    : offset_(field.offset), width_(field.width), key_(key) {}

bool FieldHolds::In(const char* record) const {
  if (key_.size() > width_) return false;
  return std::string_view(record + offset_, width_).find(key_) != std::string_view::npos;
}

std::size_t FieldHolds::First(std::string_view run) const {
  const std::size_t count = RecordsIn(run);
  if (key_.empty()) return 0;
  if (key_.size() > width_) return count;
  const char* record = run.data();
#if defined(__SSE2__)
  // Sixteen bytes from the field's start compared at once with the key's first and its last
  // character: only a place that holds both, where all of the key lies inside the field, is
  // compared whole. The sixteen bytes must lie inside the record; for the callsign they do.
  if (width_ <= 16 && offset_ + 16 <= kRecordSize) {
    const unsigned starts = (1U << (width_ - key_.size() + 1)) - 1;  // where the key may start
    const unsigned last = static_cast<unsigned>(key_.size() - 1);
    const __m128i first_char = _mm_set1_epi8(key_.front());
    const __m128i last_char = _mm_set1_epi8(key_.back());
    for (std::size_t i = 0; i < count; ++i, record += kRecordSize) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(record + offset_));
      const auto firsts = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, first_char)));
      const auto lasts = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, last_char)));
      for (unsigned places = firsts & (lasts >> last) & starts; places != 0; places &= places - 1) {
        const auto place = static_cast<std::size_t>(__builtin_ctz(places));
        if (std::memcmp(record + offset_ + place, key_.data(), key_.size()) == 0) return i;
      }
    }
    return count;
  }
#endif
  for (std::size_t i = 0; i < count; ++i, record += kRecordSize)
    if (In(record)) return i;
  return count;
}

}  // namespace duv
