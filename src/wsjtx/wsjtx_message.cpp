/*
 * Sorts one datagram into the variant that says what it is, and separately turns a Qt date and
 * time into UTC. DecodeDatagram reads the magic number, schema, type and sender's id from one
 * QtStream and hands the same stream on to the reader for the type, so the order of the calls is
 * the format itself. FieldReader keeps the first reason to refuse a field, and that reason refuses
 * the whole contact. Dates and times are not checked for range until UtcOf is called on them.
 */
#include "wsjtx/wsjtx_message.h"

#include <array>

namespace duv::wsjtx {
namespace {

// Reads the fields of one message in order, noting the first that is cut off inside itself.
class FieldReader {
 public:
  explicit FieldReader(QtStream& in) : in_(in) {}

  // False once the datagram has ended (at a field's start: the rest are absent) or failed.
  bool More() const { return !in_.failed() && !in_.AtEnd() && why_.empty(); }
  const std::string& why() const { return why_; }

  void Text(std::optional<std::string>& to, const char* name) {
    if (!More()) return;
    const auto text = in_.Utf8();
    if (!text) return Cut(name);
    // A null text has an empty inner optional, passes this test and is stored as no value.
    if (*text && (*text)->size() > kLongestText) {
      why_ = std::string("the ") + name + " is " + std::to_string((*text)->size()) +
             " bytes long, more than " + std::to_string(kLongestText);
      return;
    }
    to = *text;
  }
  void Number(std::optional<std::uint64_t>& to, const char* name) {
    if (!More()) return;
    to = in_.U64();
    if (!to) Cut(name);
  }
  void Time(std::optional<QtDateTime>& to, const char* name) {
    if (!More()) return;
    to = in_.DateTime();
    // DateTime returns a value here although the stream has failed. Without a reason set, More
    // would just turn false, and the contact would be accepted with its remaining fields missing.
    if (to && to->time_spec == 3) {
      why_ = std::string("the ") + name + " is in a named time zone (timespec 3), which is not read";
      return;
    }
    if (!to) Cut(name);
  }

 private:
  void Cut(const char* name) { why_ = std::string("the datagram is cut short inside the ") + name; }

  QtStream& in_;
  // Empty until a field is refused; More then returns false, so later fields cannot overwrite the
  // first reason.
  std::string why_;
};

// Each call moves the stream on, so the order of these lines must stay that of the datagram. One
// that ends after "my grid" leaves the last three fields empty and is still accepted; bytes after
// the propagation mode are not looked at.
Datagram ReadQsoLogged(QtStream& in, std::string id) {
  QsoLogged qso;
  qso.id = std::move(id);
  FieldReader r(in);
  r.Time(qso.time_off, "time off");
  r.Text(qso.dx_call, "DX call");
  r.Text(qso.dx_grid, "DX grid");
  r.Number(qso.tx_hz, "Tx frequency");
  r.Text(qso.mode, "mode");
  r.Text(qso.report_sent, "report sent");
  r.Text(qso.report_received, "report received");
  r.Text(qso.tx_power, "Tx power");
  r.Text(qso.comments, "comments");
  r.Text(qso.name, "name");
  r.Time(qso.time_on, "time on");
  r.Text(qso.operator_call, "operator call");
  r.Text(qso.my_call, "my call");
  r.Text(qso.my_grid, "my grid");
  r.Text(qso.exchange_sent, "exchange sent");
  r.Text(qso.exchange_received, "exchange received");
  r.Text(qso.propagation, "propagation mode");
  if (!r.why().empty()) return Refused{"QSO Logged: " + r.why()};
  return qso;
}

// Unlike a field of FieldReader, a text missing altogether is refused here, and kLongestText is
// not applied. A null text comes out as an empty string.
Datagram ReadLoggedAdif(QtStream& in, std::string id) {
  const auto text = in.Utf8();
  if (!text) return Refused{"Logged ADIF: the datagram is cut short inside the ADIF text"};
  // The ADIF of one contact is a few hundred bytes; a datagram holds at most 64 KiB.
  return LoggedAdif{std::move(id), text->value_or(std::string())};
}

}  // namespace

std::string TypeName(std::uint32_t type) {
  static constexpr std::array<const char*, 16> kNames = {"Heartbeat",
                                                         "Status",
                                                         "Decode",
                                                         "Clear",
                                                         "Reply",
                                                         "QSO Logged",
                                                         "Close",
                                                         "Replay",
                                                         "Halt Tx",
                                                         "Free Text",
                                                         "WSPR Decode",
                                                         "Location",
                                                         "Logged ADIF",
                                                         "Highlight Callsign",
                                                         "Switch Configuration",
                                                         "Configure"};
  // The type number is the index into the list, so the order matters: 5 is "QSO Logged" and 12
  // "Logged ADIF".
  if (type < kNames.size()) return kNames[type];
  return "type " + std::to_string(type);
}

Datagram DecodeDatagram(std::string_view bytes) {
  QtStream in(bytes);
  const auto magic = in.U32();
  // Fewer than four bytes count as another kind of datagram, not as a damaged one; past this point
  // every failure is a Refused with its reason.
  if (!magic || *magic != kMagic) return NotWsjtx{};
  const auto schema = in.U32();
  if (!schema) return Refused{"the datagram is cut short inside its schema"};
  if (*schema != 2 && *schema != 3)
    return Refused{"schema " + std::to_string(*schema) + " is not read (schemas 2 and 3 are)"};
  const auto type = in.U32();
  if (!type) return Refused{"the datagram is cut short inside its message type"};
  const auto id = in.Utf8();
  if (!id) return Refused{TypeName(*type) + ": the datagram is cut short inside the sender's id"};
  std::string sender = id->value_or(std::string());
  if (sender.size() > kLongestText) return Refused{TypeName(*type) + ": the sender's id is too long"};
  switch (*type) {
    case message_type::kQsoLogged:
      return ReadQsoLogged(in, std::move(sender));
    case message_type::kLoggedAdif:
      return ReadLoggedAdif(in, std::move(sender));
    // The fields of the other types are not read, so one cut short after its id still counts as an
    // OtherMessage.
    default:
      return OtherMessage{*type, std::move(sender)};
  }
}

namespace {

// The proleptic Gregorian date of a Julian day number (the day beginning at noon UTC, as Qt counts).
void CivilFromJulianDay(std::int64_t jd, int& year, int& month, int& day) {
  // Richards' algorithm, in whole numbers.
  const std::int64_t f = jd + 1401 + (((4 * jd + 274277) / 146097) * 3) / 4 - 38;
  // Here f is the day shifted onto a regular cycle of 1461 days for four years. For 2440588 (1
  // January 1970) f is 2442002 and e is 9768011, which makes g 306, the days from 1 March to 1
  // January.
  const std::int64_t e = 4 * f + 3;
  const std::int64_t g = (e % 1461) / 4;
  const std::int64_t h = 5 * g + 2;
  // Five months from March on take 153 days, hence the 5 * g + 2 split by 153: h is 1532, giving
  // 10 months past March and day 1.
  day = static_cast<int>((h % 153) / 5 + 1);
  month = static_cast<int>((h / 153 + 2) % 12 + 1);
  // The years counted here begin in March, so January and February get one added: 6685 - 4716 + 1
  // = 1970.
  year = static_cast<int>(e / 1461 - 4716 + (12 + 2 - month) / 12);
}

// Julian days of 1 January 1900 and 31 December 9999: outside them no date of a contact lies.
constexpr std::int64_t kFirstDay = 2415021;
constexpr std::int64_t kLastDay = 5373484;
constexpr std::uint32_t kMsPerDay = 86'400'000;
// Clocks on Earth keep at most 14 hours from UTC; Qt takes up to 18.
constexpr std::int32_t kLargestOffset = 18 * 3600;

}  // namespace

std::variant<UtcDateTime, std::string> UtcOf(const QtDateTime& time) {
  if (time.time_spec == 3) return std::string("a named time zone (timespec 3) is not read");
  if (time.time_spec > 3) return "timespec " + std::to_string(time.time_spec) + " is none Qt writes";
  if (time.time_spec == 2 && (time.offset_s > kLargestOffset || time.offset_s < -kLargestOffset))
    return "an offset from UTC of " + std::to_string(time.offset_s) + " s is none a clock keeps";
  // Tested before the conversion, so a null or far-off day does not reach the narrowing casts to
  // int.
  if (time.julian_day < kFirstDay || time.julian_day > kLastDay) return std::string("no valid date");
  if (time.milliseconds >= kMsPerDay) return std::string("no valid time of day");
  std::int64_t day = time.julian_day;
  std::int64_t second = time.milliseconds / 1000;  // cut, never rounded
  if (time.time_spec == 2) {
    // The offset is seconds east, so it is taken away: 00:30 at +3600 gives -1800, which becomes
    // 84600, or 23:30 on the day before. One step of a day is enough, since the offset is at most
    // 18 hours either way.
    second -= time.offset_s;
    if (second < 0) {
      second += 86400;
      --day;
    } else if (second >= 86400) {
      second -= 86400;
      ++day;
    }
  }
  UtcDateTime utc;
  CivilFromJulianDay(day, utc.year, utc.month, utc.day);
  utc.hour = static_cast<int>(second / 3600);
  utc.minute = static_cast<int>(second / 60 % 60);
  utc.second = static_cast<int>(second % 60);
  return utc;
}

}  // namespace duv::wsjtx
