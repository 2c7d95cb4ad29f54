/*
 * Checks that raw datagram bytes decode to the right kind of result, and that decoded Qt times
 * convert to UTC or give a reason for refusal. Most tests build bytes with the support helpers,
 * pass them to DecodeDatagram and inspect which alternative of the returned variant is held. Times
 * take a second step through UtcOf, since a decoded message keeps them as Julian day,
 * milliseconds, timespec and offset. The tests share no state and can run in any order.
 */
#include "wsjtx/wsjtx_message.h"

#include <gtest/gtest.h>

#include <string>

#include "support/wsjtx_datagram.h"

namespace duv::wsjtx {
namespace {

using testing::JulianDay;
using testing::QsoFields;
using testing::QsoLoggedBytes;
using testing::WsjtxDatagram;

// Unwraps a decoded QSO by copy, so the result outlives a temporary datagram passed in. ASSERT_NE
// cannot be used in a function that returns a value, so a wrong kind records a failure and yields
// an empty QsoLogged, never a null dereference.
QsoLogged AsQso(const Datagram& d) {
  const auto* qso = std::get_if<QsoLogged>(&d);
  EXPECT_NE(qso, nullptr) << (std::holds_alternative<Refused>(d) ? std::get<Refused>(d).why : "another kind");
  return qso ? *qso : QsoLogged{};
}

// Folds both outcomes of UtcOf into one string, so a test can compare a time or a refusal with a
// single EXPECT_EQ.
std::string UtcText(const QtDateTime& t) {
  const auto utc = UtcOf(t);
  if (const auto* why = std::get_if<std::string>(&utc)) return "refused: " + *why;
  const auto& u = std::get<UtcDateTime>(utc);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", u.year, u.month, u.day, u.hour, u.minute,
                u.second);
  return text;
}

// The explicit length is needed because the bytes hold zeros, at which a plain C string would end.
// The literal is split before "2.6.1" because a hex escape takes every hex digit that follows, so
// \x05 would swallow the 2.
TEST(WsjtxDecoder, AHeartbeatWrittenByteByByteAsTheProtocolDocumentsIt) {
  // magic, schema 3, type 0, id "WSJT-X", maximum schema 3, version "2.6.1", revision "".
  const std::string bytes(
      "\xad\xbc\xcb\xda"
      "\x00\x00\x00\x03"
      "\x00\x00\x00\x00"
      "\x00\x00\x00\x06WSJT-X"
      "\x00\x00\x00\x03"
      "\x00\x00\x00\x05"
      "2.6.1"
      "\x00\x00\x00\x00",
      35);
  const Datagram d = DecodeDatagram(bytes);
  ASSERT_TRUE(std::holds_alternative<OtherMessage>(d));
  EXPECT_EQ(std::get<OtherMessage>(d).type, 0u);
  EXPECT_EQ(std::get<OtherMessage>(d).id, "WSJT-X");
  EXPECT_EQ(TypeName(0), "Heartbeat");
}

TEST(WsjtxDecoder, QsoLoggedFromEachSenderAndSchema) {
  struct Case {
    const char* what;
    QsoFields fields;
    // False when the message ends before this field: the decoder must then leave it absent and
    // still accept the QSO.
    bool has_exchange;
    std::optional<std::string> propagation;
  };
  QsoFields schema3;
  schema3.schema = 3;
  QsoFields jtdx;
  jtdx.jtdx = true;
  QsoFields with_propagation;
  with_propagation.propagation = "ES";
  const Case cases[] = {
      {"WSJT-X 2.6.0, schema 2", {}, true, std::nullopt},
      {"WSJT-X 2.6.0, schema 3", schema3, true, std::nullopt},
      {"JTDX, ending after my grid", jtdx, false, std::nullopt},
      {"WSJT-X 2.6.1, the propagation mode after exchange received", with_propagation, true, "ES"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QsoLogged qso = AsQso(DecodeDatagram(QsoLoggedBytes(c.fields)));
    EXPECT_EQ(qso.dx_call, "K1ABC");
    EXPECT_EQ(qso.dx_grid, "FN42");
    EXPECT_EQ(qso.tx_hz, 14'075'500u);
    EXPECT_EQ(qso.mode, "FT8");
    EXPECT_EQ(qso.report_sent, "-10");
    EXPECT_EQ(qso.name, "Joe");
    // Guards the dereference below. A failure here ends the whole test, so later cases are not
    // run.
    ASSERT_TRUE(qso.time_on.has_value());
    EXPECT_EQ(UtcText(*qso.time_on), "2027-01-03 18:30:15");  // 999 ms cut, not rounded
    ASSERT_TRUE(qso.time_off.has_value());
    EXPECT_EQ(UtcText(*qso.time_off), "2027-01-03 18:31:15");
    EXPECT_EQ(qso.my_call, "W9XYZ");
    EXPECT_EQ(qso.my_grid, "EN52");
    EXPECT_EQ(qso.exchange_received.has_value(), c.has_exchange);
    EXPECT_EQ(qso.propagation, c.propagation);
  }
}

TEST(WsjtxDecoder, FieldsAfterTheLastKnownOneArePassedOver) {
  QsoFields f;
  // The propagation mode is left out by default. Setting it, even to an empty text, puts it in the
  // message; otherwise the extra bytes below would be read as the mode "abc".
  f.propagation = "";
  const std::string bytes = QsoLoggedBytes(f) + std::string(
                                                    "\x00\x00\x00\x03"
                                                    "abc\x01",
                                                    8);
  EXPECT_EQ(AsQso(DecodeDatagram(bytes)).dx_call, "K1ABC");
}

TEST(WsjtxDecoder, NullAndEmptyTextsAreBothNoValue) {
  QsoFields null_grid;
  null_grid.grid = std::nullopt;
  QsoFields empty_grid;
  empty_grid.grid = "";
  // The decoder keeps the two apart: a null grid gives nullopt, an empty one a present optional
  // holding "".
  EXPECT_EQ(AsQso(DecodeDatagram(QsoLoggedBytes(null_grid))).dx_grid, std::nullopt);
  EXPECT_EQ(AsQso(DecodeDatagram(QsoLoggedBytes(empty_grid))).dx_grid, std::optional<std::string>(""));
  // Null is told from an empty text by its length alone.
  EXPECT_NE(QsoLoggedBytes(null_grid), QsoLoggedBytes(empty_grid));
}

TEST(WsjtxDecoder, TimeSpecsZeroToThree) {
  struct Case {
    std::uint8_t time_spec;
    // Seconds east of UTC, subtracted to reach UTC. With -18000 s, 20:00 becomes 25:00, which is
    // 01:00 on the next day.
    std::int32_t offset_s;
    std::uint32_t ms;
    const char* utc;
  };
  const Case cases[] = {
      {0, 0, 15 * 1000, "2027-01-03 00:00:15"},                 // JTDX: marked local, sent in UTC
      {1, 0, 15 * 1000, "2027-01-03 00:00:15"},                 // WSJT-X
      {2, 3600, 15 * 1000, "2027-01-02 23:00:15"},              // an hour east of UTC, across midnight
      {2, -5 * 3600, 20 * 3600 * 1000, "2027-01-04 01:00:00"},  // five hours west, into the next day
  };
  for (const Case& c : cases) {
    // The cast makes the trace print a number; a uint8_t would be streamed as a character.
    SCOPED_TRACE(static_cast<int>(c.time_spec));
    QtDateTime t{JulianDay(2027, 1, 3), c.ms, c.time_spec, c.offset_s};
    EXPECT_EQ(UtcText(t), c.utc);
  }
  // Timespec 3 is followed by a zone of its own form: the message is refused by name.
  QsoFields named;
  named.time_spec = 3;
  const Datagram d = DecodeDatagram(QsoLoggedBytes(named));
  ASSERT_TRUE(std::holds_alternative<Refused>(d));
  EXPECT_NE(std::get<Refused>(d).why.find("timespec 3"), std::string::npos) << std::get<Refused>(d).why;
}

TEST(WsjtxDecoder, DatesAndTimesNoClockShows) {
  EXPECT_EQ(UtcText({JulianDay(1929, 12, 31), 0, 1, 0}), "1929-12-31 00:00:00");  // a date, refused later
  EXPECT_EQ(UtcText({JulianDay(2000, 1, 1), 0, 1, 0}), "2000-01-01 00:00:00");
  // 86,399,999 ms is the last millisecond of a day: it stays on 29 February as 23:59:59 instead of
  // rounding into March.
  EXPECT_EQ(UtcText({JulianDay(2024, 2, 29), 86'399'999, 1, 0}), "2024-02-29 23:59:59");
  EXPECT_EQ(UtcText({std::numeric_limits<std::int64_t>::min(), 0, 1, 0}),
            "refused: no valid date");                                                              // QDate()
  EXPECT_EQ(UtcText({JulianDay(2027, 1, 3), 0xffffffffu, 1, 0}), "refused: no valid time of day");  // QTime()
  EXPECT_EQ(UtcText({JulianDay(2027, 1, 3), 0, 2, 0x7fffffff}),
            "refused: an offset from UTC of 2147483647 s is none a clock keeps");
  EXPECT_EQ(UtcText({JulianDay(2027, 1, 3), 0, 9, 0}), "refused: timespec 9 is none Qt writes");
}

// Every proper prefix of a QSO message is decoded. Fewer than 4 bytes cannot hold the magic, so
// those are not WSJT-X at all; from there on a cut is read at a field boundary and refused
// elsewhere.
TEST(WsjtxDecoder, ADatagramCutAnywhereIsRefusedOrReadWithItsTailAbsent) {
  const std::string whole = QsoLoggedBytes({});
  int refused = 0, read = 0;
  for (std::size_t size = 0; size < whole.size(); ++size) {
    const Datagram d = DecodeDatagram(std::string_view(whole).substr(0, size));
    if (size < 4) {
      EXPECT_TRUE(std::holds_alternative<NotWsjtx>(d)) << size;
    } else if (const auto* qso = std::get_if<QsoLogged>(&d)) {
      ++read;
      // Read only when cut between two fields: nothing in it is half a field.
      EXPECT_EQ(qso->dx_call.value_or("K1ABC"), "K1ABC") << size;
      EXPECT_EQ(qso->my_grid.value_or("EN52"), "EN52") << size;
    } else {
      ASSERT_TRUE(std::holds_alternative<Refused>(d)) << size;
      ++refused;
      if (size > 20) {
        EXPECT_NE(std::get<Refused>(d).why.find("cut short inside the "), std::string::npos);
      }
    }
  }
  // One reading at each boundary from the end of the sender's id to that of exchange sent.
  EXPECT_EQ(read, 16);
  // The 4 sizes taken off are 0 to 3, counted neither as read nor as refused.
  EXPECT_EQ(refused, static_cast<int>(whole.size()) - 4 - read);
}

TEST(WsjtxDecoder, WhatIsNoMessageOfThisProtocolOrNoneItReads) {
  EXPECT_TRUE(std::holds_alternative<NotWsjtx>(DecodeDatagram("<CALL:5>K1ABC<EOR>")));
  EXPECT_TRUE(std::holds_alternative<NotWsjtx>(DecodeDatagram("")));
  // A header with no body is otherwise readable as a QSO with all fields absent, so the schema
  // alone causes this refusal.
  const Datagram schema4 = DecodeDatagram(WsjtxDatagram(5, "WSJT-X", 4).bytes());
  ASSERT_TRUE(std::holds_alternative<Refused>(schema4));
  EXPECT_EQ(std::get<Refused>(schema4).why, "schema 4 is not read (schemas 2 and 3 are)");

  // The same arbitrary body is accepted under each type, known or not: such messages are reported
  // by type without their body being checked.
  for (const std::uint32_t type : {0u, 1u, 2u, 6u, 15u, 99u}) {
    WsjtxDatagram d(type);
    d.Text("anything").U32(7);
    const Datagram got = DecodeDatagram(d.bytes());
    ASSERT_TRUE(std::holds_alternative<OtherMessage>(got)) << type;
    EXPECT_EQ(std::get<OtherMessage>(got).type, type);
  }
  EXPECT_EQ(TypeName(99), "type 99");

  WsjtxDatagram adif(12, "JTDX");
  adif.Text("<call:5>K1ABC <eor>");
  const Datagram logged = DecodeDatagram(adif.bytes());
  ASSERT_TRUE(std::holds_alternative<LoggedAdif>(logged));
  // The ADIF text comes back exactly as sent, with its case and spacing kept.
  EXPECT_EQ(std::get<LoggedAdif>(logged).adif, "<call:5>K1ABC <eor>");
}

TEST(WsjtxDecoder, ATextOverItsLimitIsRefusedByName) {
  QsoFields f;
  // One byte over the limit of 1024, with all 1025 bytes really present, so the limit is what
  // refuses it.
  f.call = std::string(kLongestText + 1, 'K');
  const Datagram d = DecodeDatagram(QsoLoggedBytes(f));
  ASSERT_TRUE(std::holds_alternative<Refused>(d));
  EXPECT_EQ(std::get<Refused>(d).why, "QSO Logged: the DX call is 1025 bytes long, more than 1024");
  // A length larger than the datagram is a cut datagram, not a request for memory.
  WsjtxDatagram huge(5);
  // The time fills the field ahead of the DX call, so the bare length lands on the call. That
  // length also exceeds 1024, yet the expected reason is a cut: the bytes remaining must be
  // checked before the limit.
  huge.DateTime(JulianDay(2027, 1, 3), 0).U32(0x7fffffff);
  const Datagram cut = DecodeDatagram(huge.bytes());
  ASSERT_TRUE(std::holds_alternative<Refused>(cut));
  EXPECT_EQ(std::get<Refused>(cut).why, "QSO Logged: the datagram is cut short inside the DX call");
}

}  // namespace
}  // namespace duv::wsjtx
