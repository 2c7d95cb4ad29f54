/*
 * Reads ADIF records one at a time into confirmations, deciding in two steps which of them count.
 * While records arrive, the file's kind is known from the header only, so a record is kept if it
 * confirms under that kind or under a LoTW report's. Finishing settles the kind with the markers
 * too, then drops what does not confirm under it and names the service of the rest. The received
 * bits stored with each kept record link the two steps, since the record itself is gone by then.
 */
#include "confirmations/confirmation_file.h"

#include <algorithm>
#include <cstdint>

#include "core/text.h"
#include "station/band_table.h"
#include "station/contact_time.h"
#include "station/frequency_text.h"

namespace duv {
namespace {

// Both names are compared byte for byte, so they match only field and marker names held in upper
// case.
constexpr std::string_view kLotwPrefix = "APP_LOTW_";
constexpr std::string_view kLotwEnd = "APP_LOTW_EOF";

// An absent field and a blank one both give an empty text, so callers cannot tell them apart.
std::string Value(const AdiRecord& record, std::string_view name) {
  const AdiField* field = record.Find(name);
  return field ? UpperCase(TrimWhitespace(field->value)) : std::string();
}

std::string HeaderValue(const std::vector<AdiField>& header, std::string_view name) {
  for (const AdiField& field : header) {
    if (field.name == name) return UpperCase(TrimWhitespace(field.value));
  }
  return {};
}

bool Received(std::string_view value) { return value == "Y" || value == "V"; }

// The marker counts only outside a record; one met in the middle of a record does not make the
// report whole.
bool HasEndMarker(const std::vector<AdiMarker>& markers) {
  return std::any_of(markers.begin(), markers.end(),
                     [](const AdiMarker& m) { return m.name == kLotwEnd && !m.inside_record; });
}

// What a record's fields say was received; the file's kind, known at its end, says which counts.
enum ReceivedBit : std::uint8_t { kQslRcvd = 1, kLotwRcvd = 2, kEqslRcvd = 4, kSentViaEqsl = 8 };

// The bits are independent and taken without regard to the file's kind. QSL_RCVD Y with
// LOTW_QSL_RCVD Y gives 1 + 2 = 3, which is a card in a logger's export but a LoTW match in a LoTW
// report.
std::uint8_t ReceivedOf(const AdiRecord& record) {
  std::uint8_t received = 0;
  if (Received(Value(record, "QSL_RCVD"))) received |= kQslRcvd;
  if (Received(Value(record, "LOTW_QSL_RCVD"))) received |= kLotwRcvd;
  if (Received(Value(record, "EQSL_QSL_RCVD"))) received |= kEqslRcvd;
  if (Received(Value(record, "QSL_SENT")) && Value(record, "QSL_SENT_VIA") == "E") received |= kSentViaEqsl;
  return received;
}

// The service whose confirmation the record is, if it is one.
std::optional<QslService> ServiceOf(std::uint8_t received, ConfirmationKind kind) {
  switch (kind) {
    case ConfirmationKind::LotwReport:
      if (received & kQslRcvd) return QslService::Lotw;
      return std::nullopt;
    case ConfirmationKind::EqslInbox:
      if (received & kSentViaEqsl) return QslService::Eqsl;
      return std::nullopt;
    case ConfirmationKind::LoggerExport:
      // The order of these tests is the ranking: card, then LoTW, then eQSL. Bits 2 + 4 = 6
      // therefore give LoTW.
      if (received & kQslRcvd) return QslService::Card;
      if (received & kLotwRcvd) return QslService::Lotw;
      if (received & kEqslRcvd) return QslService::Eqsl;
      return std::nullopt;
  }
  return std::nullopt;
}

// The groups LoTW names; any other text names none.
std::string_view KnownGroup(std::string_view group) {
  // Returns the view of the literal, not the argument: the caller passes a temporary string, and a
  // view of that would dangle once stored in the confirmation.
  for (std::string_view known : {"CW", "PHONE", "IMAGE", "DATA"}) {
    if (group == known) return known;
  }
  return {};
}

// BAND wins when the table knows it; a missing or unknown BAND falls back to FREQ. The name
// returned is the table's own, not a view of the local upper-case copy.
std::optional<std::string_view> BandOf(const AdiRecord& record) {
  const std::string band = Value(record, "BAND");
  for (const AdifBand& known : AdifBands()) {
    if (UpperCase(known.name) == band) return known.name;
  }
  if (const auto mhz = FrequencyMhz(Value(record, "FREQ"))) return BandFor(*mhz);
  return std::nullopt;
}

}  // namespace

std::string_view KindName(ConfirmationKind kind) {
  switch (kind) {
    case ConfirmationKind::LotwReport:
      return "a LoTW report";
    case ConfirmationKind::EqslInbox:
      return "an eQSL inbox";
    case ConfirmationKind::LoggerExport:
      return "a logger's export";
  }
  return "";
}

ConfirmationKind KindOf(const std::vector<AdiField>& header, const std::vector<AdiMarker>& markers) {
  const std::string program = HeaderValue(header, "PROGRAMID");
  const bool lotw_header = std::any_of(header.begin(), header.end(),
                                       [](const AdiField& f) { return f.name.starts_with(kLotwPrefix); });
  // Any one LoTW sign is enough, and it is tested first, so it outweighs a PROGRAMID naming eQSL.
  // LOTW must be the whole PROGRAMID, while EQSL may stand anywhere in it.
  if (program == "LOTW" || lotw_header || HasEndMarker(markers)) return ConfirmationKind::LotwReport;
  if (program.find("EQSL") != std::string::npos) return ConfirmationKind::EqslInbox;
  return ConfirmationKind::LoggerExport;
}

ConfirmationKind KindOf(const AdiDocument& doc) { return KindOf(doc.header, doc.markers); }

bool IsConfirmationReport(const std::vector<AdiField>& header, const std::vector<AdiMarker>& markers) {
  return KindOf(header, markers) != ConfirmationKind::LoggerExport;
}

bool IsConfirmationReport(const AdiDocument& doc) { return KindOf(doc) != ConfirmationKind::LoggerExport; }

ConfirmationReader::ConfirmationReader(bool has_header, const std::vector<AdiField>& header) {
  file_.has_header = has_header;
  file_.header = header;
  // Provisional: with no markers yet, only the header speaks.
  file_.kind = KindOf(header, {});
}

void ConfirmationReader::Add(const AdiRecord& record, std::size_t ends) {
  // Counted before the early return, because the number of records that confirm nothing is later
  // worked out from this total.
  ++records_;
  const std::uint8_t received = ReceivedOf(record);
  // Kept while it confirms under the header's kind or under a LoTW report's, which a closing marker
  // can still make it.
  if (!ServiceOf(received, file_.kind) && !ServiceOf(received, ConfirmationKind::LotwReport)) return;
  const FileStretch bytes{record.offset, ends};
  std::optional<AdiProblem> problem;
  // Keeps the first problem only, so a bad CALL is reported ahead of a bad date, and a date ahead
  // of a time. The offset is the field's, or the record's start when the field is absent.
  auto unreadable = [&](std::string_view name, std::string message) {
    if (problem) return;
    const AdiField* field = record.Find(name);
    problem = AdiProblem{record.number, field ? field->offset : record.offset, std::move(message)};
  };
  Confirmation c;
  c.file_record = record.number;
  c.bytes = bytes;
  c.received = received;
  c.call = Value(record, "CALL");
  if (c.call.empty()) unreadable("CALL", "the confirmation has no CALL");
  const std::string date_text = Value(record, "QSO_DATE"), time_text = Value(record, "TIME_ON");
  const auto date = ParseAdifDate(date_text);
  const auto time = ParseAdifTime(time_text);
  if (!date)
    unreadable("QSO_DATE", "QSO_DATE \"" + Shown(date_text) + "\" is not a date YYYYMMDD from 1930 on");
  if (!time) unreadable("TIME_ON", "TIME_ON \"" + Shown(time_text) + "\" is not a time HHMM or HHMMSS");
  if (problem) {
    // The two lists grow together: the same index must give a record's problem and its received
    // bits when the kind is settled.
    file_.unreadable.push_back({std::move(*problem), bytes});
    unreadable_received_.push_back(received);
    return;
  }
  // Date and time both hold values here, since a missing one would have set the problem and
  // returned above.
  c.at = UtcInstant({*date, *time});
  // "093000" has seconds; "0930" does not.
  c.to_the_second = time_text.size() == 6;
  c.band = BandOf(record);
  c.mode = Value(record, "MODE");
  c.submode = Value(record, "SUBMODE");
  c.adif_mode = modes_.For(c.submode.empty() ? c.mode : c.submode);
  c.mode_group = KnownGroup(Value(record, "APP_LOTW_MODEGROUP"));
  file_.confirmations.push_back(std::move(c));
}

ConfirmationFile ConfirmationReader::Finish(const std::vector<AdiMarker>& markers,
                                            const std::optional<AdiProblem>& stop) {
  // Moves the collected file out, so a reader serves one file and is not to be used again
  // afterwards.
  ConfirmationFile file = std::move(file_);
  // The kind must be settled before the lines below, which all depend on it.
  file.kind = KindOf(file.header, markers);
  file.cut_short = file.kind == ConfirmationKind::LotwReport && !HasEndMarker(markers);
  file.stop = stop;
  // The same pass that drops a confirmation also sets the service of each one kept.
  std::erase_if(file.confirmations, [&](Confirmation& c) {
    const auto service = ServiceOf(c.received, file.kind);
    if (service) c.service = *service;
    return !service;
  });
  // Closes the gaps in place, keeping file order. The bits are looked up by the original index i,
  // so their own list needs no change. If only the second and third of three count, they move to
  // places 0 and 1 and the resize drops the tail.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < file.unreadable.size(); ++i) {
    if (!ServiceOf(unreadable_received_[i], file.kind)) continue;
    if (kept != i) file.unreadable[kept] = std::move(file.unreadable[i]);
    ++kept;
  }
  file.unreadable.resize(kept);
  // The remainder: 10 records with 6 confirmations and 1 unreadable leave 3.
  file.not_confirming =
      records_ - static_cast<long>(file.confirmations.size()) - static_cast<long>(file.unreadable.size());
  return file;
}

ConfirmationFile ReadConfirmations(AdiStream& stream) {
  ConfirmationReader reader(stream.has_header(), stream.header());
  // One record is reused for the whole stream, so memory grows with what the reader keeps, not
  // with the records passed over.
  AdiRecord record;
  while (stream.Next(record)) reader.Add(record, stream.position());
  return reader.Finish(stream.markers(), stream.stop());
}

ConfirmationFile ReadConfirmations(const AdiDocument& doc) {
  ConfirmationReader reader(doc.has_header, doc.header);
  for (std::size_t i = 0; i < doc.records.size(); ++i) {
    const AdiRecord& record = doc.records[i];
    reader.Add(record, i + 1 < doc.records.size() ? doc.records[i + 1].offset : record.offset);
  }
  // The first of the document's problems stands as what stopped the reading; without problems
  // there is none.
  return reader.Finish(doc.markers,
                       doc.problems.empty() ? std::nullopt : std::optional<AdiProblem>(doc.problems.front()));
}

}  // namespace duv
