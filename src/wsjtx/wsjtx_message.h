// The datagrams of the WSJT-X network protocol, as WSJT-X 2.6 and JTDX send them to a logger:
// a magic number, a schema (2 or 3), the message type and the sending program's id, then the type's
// fields in order, each as Qt's QDataStream writes it. Only what a logger needs is kept: the logged
// contact (type 5) field by field, the logged contact as ADIF text (type 12), and for every other
// type its number. A datagram without the magic number is no message of this protocol (perhaps
// ADIF text); one with it that cannot be read says why.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "wsjtx/qt_stream.h"

namespace duv::wsjtx {

inline constexpr std::uint32_t kMagic = 0xadbccbda;

namespace message_type {
inline constexpr std::uint32_t kHeartbeat = 0;
inline constexpr std::uint32_t kStatus = 1;
inline constexpr std::uint32_t kQsoLogged = 5;
inline constexpr std::uint32_t kClose = 6;
inline constexpr std::uint32_t kLoggedAdif = 12;
inline constexpr std::uint32_t kConfigure = 15;
}  // namespace message_type

// Type 5, as far as the sender wrote it: JTDX ends after my_grid, WSJT-X 2.6.1 adds the
// propagation mode after exchange_received, and fields after those are passed over. A null text and
// a field the datagram ends before are both no value.
struct QsoLogged {
  std::string id;
  std::optional<QtDateTime> time_off;
  std::optional<std::string> dx_call;
  std::optional<std::string> dx_grid;
  std::optional<std::uint64_t> tx_hz;  // the dial frequency plus the audio offset
  std::optional<std::string> mode;
  std::optional<std::string> report_sent;
  std::optional<std::string> report_received;
  std::optional<std::string> tx_power;
  std::optional<std::string> comments;
  std::optional<std::string> name;
  std::optional<QtDateTime> time_on;
  std::optional<std::string> operator_call;
  std::optional<std::string> my_call;
  std::optional<std::string> my_grid;
  std::optional<std::string> exchange_sent;
  std::optional<std::string> exchange_received;
  std::optional<std::string> propagation;
};

// Type 12: the same contact as one ADIF record.
struct LoggedAdif {
  std::string id;
  std::string adif;
};

// Any other type, recognised and passed over.
struct OtherMessage {
  std::uint32_t type = 0;
  std::string id;
};

// A datagram of this protocol that cannot be read.
struct Refused {
  std::string why;
};

// No magic number at the start.
struct NotWsjtx {};

using Datagram = std::variant<NotWsjtx, Refused, OtherMessage, QsoLogged, LoggedAdif>;

// The longest text field taken; a longer one refuses the datagram.
inline constexpr std::size_t kLongestText = 1024;

Datagram DecodeDatagram(std::string_view bytes);

// "Heartbeat", "Status", "QSO Logged", ..., or "type 42".
std::string TypeName(std::uint32_t type);

// A date and time in UTC, milliseconds cut (never rounded).
struct UtcDateTime {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0;
};

// Timespecs 0 (local, as JTDX marks the UTC it sends) and 1 are read as UTC, timespec 2 has its offset taken
// away; timespec 3 and a null or impossible date or time give the reason instead.
std::variant<UtcDateTime, std::string> UtcOf(const QtDateTime& time);

}  // namespace duv::wsjtx
