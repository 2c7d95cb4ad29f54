/*
 * Turns one datagram into an Announcement, bringing both forms of a logged contact to the same
 * import. A QSO Logged message is rebuilt as an AdiRecord, while ADIF text, inside a Logged ADIF
 * message or bare, is unwrapped and parsed; ImportContact then makes each record a contact in the
 * log's zone. Two further functions work on an imported contact alone: one gives the reasons
 * against logging it, the other names what the log would drop. No state is kept between calls.
 */
#include "adif/announced_contact.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "adif/adi_parser.h"
#include "core/text.h"
#include "logstore/record_fields.h"
#include "station/band_table.h"
#include "station/frequency_text.h"
#include "wsjtx/wsjtx_message.h"

namespace duv {
namespace {

// An absent or empty value adds no field, so the record looks like one that never had it. The 0 is
// the offset, as there is no file position to name, and true marks the value whole; otherwise the
// import would report it as too long.
void Add(AdiRecord& record, std::string name, const std::optional<std::string>& value) {
  if (value && !value->empty()) record.fields.push_back({std::move(name), *value, 0, true});
}

std::string Digits(int value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*d", width, value);
  return text;
}

// The QSO Logged message as the ADIF record WSJT-X would write for it: the import's rules then
// decide what the log keeps.
Announcement FromQsoLogged(const wsjtx::QsoLogged& qso, Zone zone) {
  Announcement a;
  a.sender = qso.id;
  if (!qso.dx_call || qso.dx_call->empty()) {
    a.kind = Announcement::Kind::kRefused;
    a.what = "QSO Logged without a DX call";
    return a;
  }
  if (!qso.time_on) {
    a.kind = Announcement::Kind::kRefused;
    a.what = "QSO Logged of " + Shown(*qso.dx_call) + " without its time on";
    return a;
  }
  const auto utc = wsjtx::UtcOf(*qso.time_on);
  if (const auto* why = std::get_if<std::string>(&utc)) {
    a.kind = Announcement::Kind::kRefused;
    a.what = "QSO Logged of " + Shown(*qso.dx_call) + ": the time on has " + *why;
    return a;
  }
  const auto& on = std::get<wsjtx::UtcDateTime>(utc);
  AdiRecord record;
  record.number = 1;
  Add(record, "CALL", qso.dx_call);
  Add(record, "GRIDSQUARE", qso.dx_grid);
  Add(record, "QSO_DATE", Digits(on.year, 4) + Digits(on.month, 2) + Digits(on.day, 2));
  Add(record, "TIME_ON", Digits(on.hour, 2) + Digits(on.minute, 2) + Digits(on.second, 2));
  // Whole MHz, a point, then the remaining Hz in six places: 14074000 gives 14 and 74000, written
  // 14.074000. Without the padding it would read 14.74000, another frequency.
  if (qso.tx_hz) {
    Add(record, "FREQ",
        std::to_string(*qso.tx_hz / 1'000'000) + "." + Digits(static_cast<int>(*qso.tx_hz % 1'000'000), 6));
  }
  Add(record, "MODE", qso.mode);
  Add(record, "RST_SENT", qso.report_sent);
  Add(record, "RST_RCVD", qso.report_received);
  Add(record, "TX_PWR", qso.tx_power);
  Add(record, "COMMENT", qso.comments);
  Add(record, "NAME", qso.name);
  Add(record, "OPERATOR", qso.operator_call);
  Add(record, "STATION_CALLSIGN", qso.my_call);
  Add(record, "MY_GRIDSQUARE", qso.my_grid);
  Add(record, "STX_STRING", qso.exchange_sent);
  Add(record, "SRX_STRING", qso.exchange_received);
  Add(record, "PROP_MODE", qso.propagation);
  a.kind = Announcement::Kind::kContacts;
  a.contacts.push_back(ImportContact(record, zone));
  return a;
}

// Records of ADIF text; a header, when there is one, is passed over. Some programs wrap the record
// as <command:3>Log <parameters:N>...: the parameters are the record.
// The record inside <command:3>Log <parameters:N>, or the text as it is.
std::string_view Unwrapped(std::string_view text) {
  // The wrapper's opening is nine characters long and is compared without regard to case. A text
  // that fails one of the tests below comes back unchanged.
  const std::string head = UpperCase(TrimWhitespace(text).substr(0, 9));
  if (head != "<COMMAND:") return text;
  // Positions found in the upper-case copy are used in text itself, so UpperCase must keep the
  // length.
  const std::string upper = UpperCase(text);
  const std::size_t at = upper.find("<PARAMETERS:");
  if (at == std::string::npos) return text;
  const std::size_t close = text.find('>', at);
  if (close == std::string_view::npos) return text;
  const std::string_view length = text.substr(at + 12, close - at - 12);
  std::size_t n = 0;
  for (const char c : length) {
    // The size test comes before the multiplication, so a long run of digits stops soon after
    // passing the text's size instead of overflowing. A count somewhat too large can still get
    // through, and substr then ends at the text's end.
    if (c < '0' || c > '9' || n > text.size()) return text;
    n = n * 10 + static_cast<std::size_t>(c - '0');
  }
  return text.substr(close + 1, n);
}

// The caller sets the sender in `a`; kind and either what or contacts are filled in here. One
// problem anywhere refuses the whole text, even if other records were read, and only the first
// problem is named.
Announcement FromAdif(std::string_view text, Zone zone, Announcement a) {
  const AdiDocument doc = ParseAdi(Unwrapped(text));
  if (!doc.problems.empty()) {
    a.kind = Announcement::Kind::kRefused;
    a.what = "ADIF text that cannot be read: " + doc.problems.front().message;
    return a;
  }
  if (doc.records.empty()) {
    a.kind = Announcement::Kind::kPassedOver;
    a.what = "ADIF text without a record";
    return a;
  }
  a.kind = Announcement::Kind::kContacts;
  for (const AdiRecord& record : doc.records) a.contacts.push_back(ImportContact(record, zone));
  return a;
}

// The fields a logged contact may bring that the log has no place for, in the words of the line
// printed for it.
struct Word {
  std::string_view field;
  std::string_view word;
};
constexpr std::array<Word, 13> kWords = {{{"RST_SENT", "reports"},
                                          {"RST_RCVD", "reports"},
                                          {"TX_PWR", "power"},
                                          {"NAME", "name"},
                                          {"COMMENT", "comment"},
                                          {"OPERATOR", "own call"},
                                          {"STATION_CALLSIGN", "own call"},
                                          {"MY_GRIDSQUARE", "own grid"},
                                          {"STX_STRING", "exchange"},
                                          {"SRX_STRING", "exchange"},
                                          {"PROP_MODE", "propagation"},
                                          {"TIME_OFF", "time off"},
                                          {"QSO_DATE_OFF", "time off"}}};

}  // namespace

Announcement ReadAnnouncement(std::string_view datagram, Zone zone) {
  const wsjtx::Datagram d = wsjtx::DecodeDatagram(datagram);
  Announcement a;
  if (const auto* qso = std::get_if<wsjtx::QsoLogged>(&d)) return FromQsoLogged(*qso, zone);
  if (const auto* adif = std::get_if<wsjtx::LoggedAdif>(&d)) {
    a.sender = adif->id;
    Announcement read = FromAdif(adif->adif, zone, a);
    // Only a successful reading changes kind: text that was refused or had no record keeps that
    // outcome and its reason.
    if (read.kind == Announcement::Kind::kContacts) read.kind = Announcement::Kind::kRecognition;
    return read;
  }
  if (const auto* other = std::get_if<wsjtx::OtherMessage>(&d)) {
    a.sender = other->id;
    a.what = wsjtx::TypeName(other->type);
    return a;
  }
  if (const auto* refused = std::get_if<wsjtx::Refused>(&d)) {
    a.kind = Announcement::Kind::kRefused;
    a.what = refused->why;
    return a;
  }
  a.sender = "ADIF";
  a.kind = Announcement::Kind::kContacts;
  // An ADIF field opens with this bracket, so without one there is nothing to parse, and the
  // refusal can speak of the datagram itself.
  if (datagram.find('<') == std::string_view::npos) {
    a.kind = Announcement::Kind::kRefused;
    a.what = "a datagram neither of WSJT-X's protocol nor of ADIF text";
    return a;
  }
  return FromAdif(datagram, zone, a);
}

std::string WhyNotLogged(const ImportedContact& contact) {
  std::string why;
  auto add = [&](const std::string& part) { why += (why.empty() ? "" : "; ") + part; };
  for (const AdiProblem& problem : contact.problems) add(problem.message);
  if (!contact.refused.empty()) add(contact.refused);
  // A value the import could not take is missing from the record, so going on would name the same
  // trouble twice, such as an unreadable CALL and then "no callsign".
  if (!why.empty()) return why;
  const ContactRecord& r = contact.record;
  if (TrimBlanks(FieldBytes(r, kCallsignField)).empty()) add("no callsign");
  if (TrimBlanks(FieldBytes(r, kDateField)).empty() || TrimBlanks(FieldBytes(r, kTimeField)).empty())
    add("no date and time");
  const std::string_view mhz = TrimBlanks(FieldBytes(r, kMhzField));
  if (mhz.empty()) {
    add("no frequency");
  } else if (const auto value = FrequencyMhz(mhz); !value || !BandFor(*value)) {
    // Reached both by text that is no frequency and by a frequency outside the bands; value is
    // tested first, so BandFor is given only a real number.
    add("the frequency " + std::string(mhz) + " MHz lies in no band");
  }
  if (TrimBlanks(FieldBytes(r, kModeField)).empty()) add("no mode");
  return why;
}

// Words keep the order in which no_place first brings them, and names not in kWords are gathered
// at the end: RST_SENT, TX_PWR, RST_RCVD and an unlisted name give "reports, power, other fields".
std::string PassedOverText(const ImportedContact& contact) {
  std::vector<std::string_view> words;
  bool others = false;
  for (const std::string& name : contact.no_place) {
    const auto at =
        std::find_if(kWords.begin(), kWords.end(), [&](const Word& w) { return w.field == name; });
    if (at == kWords.end()) {
      others = true;
    } else if (std::find(words.begin(), words.end(), at->word) == words.end()) {
      words.push_back(at->word);
    }
  }
  std::string text;
  for (const std::string_view word : words) text += (text.empty() ? "" : ", ") + std::string(word);
  if (others) text += text.empty() ? "other fields" : ", other fields";
  return text;
}

}  // namespace duv
