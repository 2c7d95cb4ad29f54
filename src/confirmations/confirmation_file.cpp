#include "confirmations/confirmation_file.h"

#include <algorithm>

#include "core/text.h"
#include "station/band_table.h"
#include "station/contact_time.h"
#include "station/frequency_text.h"

namespace duv {
namespace {

constexpr std::string_view kLotwPrefix = "APP_LOTW_";
constexpr std::string_view kLotwEnd = "APP_LOTW_EOF";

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

bool HasEndMarker(const std::vector<AdiMarker>& markers) {
  return std::any_of(markers.begin(), markers.end(),
                     [](const AdiMarker& m) { return m.name == kLotwEnd && !m.inside_record; });
}

// The service whose confirmation the record is, if it is one.
std::optional<QslService> ServiceOf(const AdiRecord& record, ConfirmationKind kind) {
  switch (kind) {
    case ConfirmationKind::LotwReport:
      if (Received(Value(record, "QSL_RCVD"))) return QslService::Lotw;
      return std::nullopt;
    case ConfirmationKind::EqslInbox:
      if (Received(Value(record, "QSL_SENT")) && Value(record, "QSL_SENT_VIA") == "E")
        return QslService::Eqsl;
      return std::nullopt;
    case ConfirmationKind::LoggerExport:
      if (Received(Value(record, "QSL_RCVD"))) return QslService::Card;
      if (Received(Value(record, "LOTW_QSL_RCVD"))) return QslService::Lotw;
      if (Received(Value(record, "EQSL_QSL_RCVD"))) return QslService::Eqsl;
      return std::nullopt;
  }
  return std::nullopt;
}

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
  if (program == "LOTW" || lotw_header || HasEndMarker(markers)) return ConfirmationKind::LotwReport;
  if (program.find("EQSL") != std::string::npos) return ConfirmationKind::EqslInbox;
  return ConfirmationKind::LoggerExport;
}

ConfirmationKind KindOf(const AdiDocument& doc) { return KindOf(doc.header, doc.markers); }

bool IsConfirmationReport(const std::vector<AdiField>& header, const std::vector<AdiMarker>& markers) {
  return KindOf(header, markers) != ConfirmationKind::LoggerExport;
}

bool IsConfirmationReport(const AdiDocument& doc) { return KindOf(doc) != ConfirmationKind::LoggerExport; }

ConfirmationFile ReadConfirmations(const AdiDocument& doc) {
  ConfirmationFile file;
  file.kind = KindOf(doc);
  file.cut_short = file.kind == ConfirmationKind::LotwReport && !HasEndMarker(doc.markers);
  for (const AdiRecord& record : doc.records) {
    const std::optional<QslService> service = ServiceOf(record, file.kind);
    if (!service) {
      ++file.not_confirming;
      continue;
    }
    auto problem = [&](std::string_view name, std::string message) {
      const AdiField* field = record.Find(name);
      file.problems.push_back({record.number, field ? field->offset : record.offset, std::move(message)});
    };
    Confirmation c;
    c.file_record = record.number;
    c.service = *service;
    c.call = Value(record, "CALL");
    if (c.call.empty()) problem("CALL", "the confirmation has no CALL");
    const std::string date_text = Value(record, "QSO_DATE"), time_text = Value(record, "TIME_ON");
    const auto date = ParseAdifDate(date_text);
    const auto time = ParseAdifTime(time_text);
    if (!date)
      problem("QSO_DATE", "QSO_DATE \"" + Shown(date_text) + "\" is not a date YYYYMMDD from 1930 on");
    if (!time) problem("TIME_ON", "TIME_ON \"" + Shown(time_text) + "\" is not a time HHMM or HHMMSS");
    if (date && time) c.at = UtcInstant({*date, *time});
    c.band = BandOf(record);
    c.mode = Value(record, "MODE");
    c.submode = Value(record, "SUBMODE");
    c.mode_group = Value(record, "APP_LOTW_MODEGROUP");
    file.confirmations.push_back(std::move(c));
  }
  file.problems.insert(file.problems.end(), doc.problems.begin(), doc.problems.end());
  return file;
}

}  // namespace duv
