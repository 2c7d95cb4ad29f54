// Datagrams of the WSJT-X network protocol written field by field as NetworkMessage.hpp lays them
// out (QDataStream, big-endian): for the decoder's table, the listener's tests and the benchmark.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace duv::testing {

class WsjtxDatagram {
 public:
  // The header: magic, schema, type and the sender's id.
  WsjtxDatagram(std::uint32_t type, std::string_view id = "WSJT-X", std::uint32_t schema = 2) {
    U32(0xadbccbda).U32(schema).U32(type).Text(id);
  }

  WsjtxDatagram& U8(std::uint8_t v) {
    bytes_.push_back(static_cast<char>(v));
    return *this;
  }
  WsjtxDatagram& U32(std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes_.push_back(static_cast<char>(v >> shift & 0xff));
    return *this;
  }
  WsjtxDatagram& U64(std::uint64_t v) {
    for (int shift = 56; shift >= 0; shift -= 8) bytes_.push_back(static_cast<char>(v >> shift & 0xff));
    return *this;
  }
  // A QByteArray; nothing is Qt's null one (length 0xffffffff).
  WsjtxDatagram& Text(std::optional<std::string_view> text) {
    if (!text) return U32(0xffffffffu);
    U32(static_cast<std::uint32_t>(text->size()));
    bytes_.append(*text);
    return *this;
  }
  // A QDateTime: Julian day, milliseconds since midnight, timespec (and the offset for timespec 2).
  WsjtxDatagram& DateTime(std::int64_t julian_day, std::uint32_t ms, std::uint8_t time_spec = 1,
                          std::int32_t offset_s = 0) {
    U64(static_cast<std::uint64_t>(julian_day)).U32(ms).U8(time_spec);
    if (time_spec == 2) U32(static_cast<std::uint32_t>(offset_s));
    return *this;
  }

  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// The Julian day of a date (Gregorian), as QDate::toJulianDay gives it.
constexpr std::int64_t JulianDay(int year, int month, int day) {
  const int a = (14 - month) / 12;
  const std::int64_t y = year + 4800 - a;
  const int m = month + 12 * a - 3;
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

// A QSO Logged message (type 5) as WSJT-X 2.6.0 writes it, up to and including exchange received;
// `jtdx` stops after my grid, as JTDX does; `propagation` adds WSJT-X 2.6.1's last field.
struct QsoFields {
  std::string call = "K1ABC";
  std::optional<std::string> grid = "FN42";
  std::uint64_t tx_hz = 14'075'500;
  std::string mode = "FT8";
  int year = 2027, month = 1, day = 3;
  std::uint32_t on_ms = (18 * 3600 + 30 * 60 + 15) * 1000 + 999;
  std::uint8_t time_spec = 1;
  std::int32_t offset_s = 0;
  bool jtdx = false;
  const char* propagation = nullptr;  // none
  std::uint32_t schema = 2;
};

inline std::string QsoLoggedBytes(const QsoFields& f) {
  WsjtxDatagram d(5, f.jtdx ? "JTDX" : "WSJT-X", f.schema);
  const std::int64_t jd = JulianDay(f.year, f.month, f.day);
  d.DateTime(jd, f.on_ms + 60'000, f.time_spec, f.offset_s)  // time off
      .Text(f.call)
      .Text(f.grid ? std::optional<std::string_view>(*f.grid) : std::nullopt)
      .U64(f.tx_hz)
      .Text(f.mode)
      .Text("-10")
      .Text("-12")
      .Text("100")
      .Text("tnx")
      .Text("Joe")
      .DateTime(jd, f.on_ms, f.time_spec, f.offset_s)  // time on
      .Text("")
      .Text("W9XYZ")
      .Text("EN52");
  if (f.jtdx) return d.bytes();
  d.Text("").Text("");
  if (f.propagation != nullptr) d.Text(f.propagation);
  return d.bytes();
}

}  // namespace duv::testing
