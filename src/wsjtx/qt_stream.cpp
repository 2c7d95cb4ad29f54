/*
 * Reads big-endian values one after another from a view of bytes. The reads all go through Take,
 * which checks the length and moves the position; once one has failed, the later ones fail too, so
 * a caller can read several fields and test them together.
 */
#include "wsjtx/qt_stream.h"

namespace duv::wsjtx {
namespace {

std::uint64_t BigEndian(std::string_view bytes) {
  std::uint64_t value = 0;
  // The cast keeps a byte of 0x80 or more from being sign-extended over the bits already gathered.
  for (const char c : bytes) value = value << 8 | static_cast<unsigned char>(c);
  return value;
}

constexpr std::uint32_t kNullLength = 0xffffffffu;

}  // namespace

std::optional<std::string_view> QtStream::Take(std::size_t n) {
  // The position never passes the size, so the subtraction cannot wrap, whereas at_ + n could
  // overflow for a huge length.
  if (failed_ || bytes_.size() - at_ < n) {
    failed_ = true;
    return std::nullopt;
  }
  const std::string_view taken = bytes_.substr(at_, n);
  at_ += n;
  return taken;
}

std::optional<std::uint8_t> QtStream::U8() {
  const auto bytes = Take(1);
  if (!bytes) return std::nullopt;
  return static_cast<std::uint8_t>(BigEndian(*bytes));
}

std::optional<std::uint32_t> QtStream::U32() {
  const auto bytes = Take(4);
  if (!bytes) return std::nullopt;
  return static_cast<std::uint32_t>(BigEndian(*bytes));
}

std::optional<std::uint64_t> QtStream::U64() {
  const auto bytes = Take(8);
  if (!bytes) return std::nullopt;
  return BigEndian(*bytes);
}

std::optional<bool> QtStream::Bool() {
  const auto byte = U8();
  if (!byte) return std::nullopt;
  return *byte != 0;
}

std::optional<std::optional<std::string>> QtStream::Utf8() {
  const auto length = U32();
  if (!length) return std::nullopt;
  // A null text is a successful read: the outer optional is set and the inner one empty.
  if (*length == kNullLength) return std::optional<std::string>();
  const auto bytes = Take(*length);
  if (!bytes) return std::nullopt;
  return std::optional<std::string>(std::string(*bytes));
}

std::optional<QtDateTime> QtStream::DateTime() {
  QtDateTime value;
  const auto day = U64();
  const auto ms = U32();
  const auto time_spec = U8();
  if (!day || !ms || !time_spec) return std::nullopt;
  value.julian_day = static_cast<std::int64_t>(*day);
  value.milliseconds = *ms;
  value.time_spec = *time_spec;
  if (value.time_spec == 2) {
    const auto offset = U32();
    if (!offset) return std::nullopt;
    value.offset_s = static_cast<std::int32_t>(*offset);
  } else if (value.time_spec == 3) {
    // The value is still returned, which lets FieldReader::Time tell a named zone from a cut
    // datagram.
    failed_ = true;
  }
  return value;
}

}  // namespace duv::wsjtx
