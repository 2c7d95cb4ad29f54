#include "logstore/field_match.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>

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
  // Sixteen bytes from the field's start compared at once with the key's first character, and the
  // sixteen from the key's last place with its last: a place where both agree, and from which all of
  // the key lies inside the field, is compared whole. Four records are looked at together and only
  // a group where some place agrees is looked at again record by record; a callsign that matches
  // nothing thus costs a few instructions. The bytes read must lie inside the record; for the
  // callsign and the grid they do.
  const std::size_t last = key_.size() - 1;
  if (width_ <= 16 && offset_ + last + 16 <= kRecordSize) {
    alignas(16) std::array<unsigned char, 16> may_start{};
    std::fill_n(may_start.begin(), width_ - key_.size() + 1, static_cast<unsigned char>(0xFF));
    const __m128i starts = _mm_load_si128(reinterpret_cast<const __m128i*>(may_start.data()));
    const __m128i first_char = _mm_set1_epi8(key_.front());
    const __m128i last_char = _mm_set1_epi8(key_.back());
    const char* field = record + offset_;
    auto agree = [&](const char* at) {
      const __m128i firsts =
          _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), first_char);
      const __m128i lasts =
          _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + last)), last_char);
      return _mm_and_si128(firsts, lasts);
    };
    auto holds = [&](const char* at) {
      auto places = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(agree(at), starts)));
      for (; places != 0; places &= places - 1) {
        if (std::memcmp(at + __builtin_ctz(places), key_.data(), key_.size()) == 0) return true;
      }
      return false;
    };
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4, field += 4 * kRecordSize) {
      const __m128i any =
          _mm_or_si128(_mm_or_si128(agree(field), agree(field + kRecordSize)),
                       _mm_or_si128(agree(field + 2 * kRecordSize), agree(field + 3 * kRecordSize)));
      if (_mm_movemask_epi8(_mm_and_si128(any, starts)) == 0) continue;
      for (std::size_t j = 0; j < 4; ++j)
        if (holds(field + j * kRecordSize)) return i + j;
    }
    for (; i < count; ++i, field += kRecordSize)
      if (holds(field)) return i;
    return count;
  }
#endif
  for (std::size_t i = 0; i < count; ++i, record += kRecordSize)
    if (In(record)) return i;
  return count;
}

}  // namespace duv
