// Values read as Qt's QDataStream writes them (big-endian, version 5.2 and later), from a datagram
// in memory. A read past the end fails and the reader stays failed; nothing is read past its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace duv::wsjtx {

// A QDateTime: the Julian day of its date, the milliseconds since midnight and how to read them.
struct QtDateTime {
  std::int64_t julian_day = 0;
  std::uint32_t milliseconds = 0;
  std::uint8_t time_spec = 0;  // 0 local time, 1 UTC, 2 an offset from UTC, 3 a named zone
  std::int32_t offset_s = 0;   // with timespec 2: seconds east of UTC
};

class QtStream {
 public:
  explicit QtStream(std::string_view bytes) : bytes_(bytes) {}

  bool AtEnd() const { return at_ == bytes_.size(); }
  bool failed() const { return failed_; }
  std::size_t position() const { return at_; }

  std::optional<std::uint8_t> U8();
  std::optional<std::uint32_t> U32();
  std::optional<std::uint64_t> U64();
  std::optional<bool> Bool();
  // A QByteArray of UTF-8 text: a length of 0xffffffff is the null text, read as no value at all
  // (the inner optional empty); otherwise that many bytes.
  std::optional<std::optional<std::string>> Utf8();
  // A QDateTime; a timespec 3 (a named zone) is read no further, since the zone that follows has a
  // form of its own: `time_spec` says so and the reader fails.
  std::optional<QtDateTime> DateTime();

 private:
  std::optional<std::string_view> Take(std::size_t n);

  std::string_view bytes_;
  std::size_t at_ = 0;
  bool failed_ = false;
};

}  // namespace duv::wsjtx
