// An ADIF file read as confirmations: which kind of file it is, told from the file itself (its header
// and markers, never its name), and each record that confirms a contact, with what the match rules
// compare: the callsign, the band, the mode and the UTC moment.
//
// - A LoTW report: PROGRAMID LoTW or APP_LoTW_ fields in its header, or its <APP_LoTW_EOF> marker;
//   QSL_RCVD Y is a LoTW match, and the report is whole only with that marker at its end.
// - An eQSL inbox: PROGRAMID naming eQSL; the other station's QSL_SENT Y via E is an eQSL.
// - Any other logger's export: QSL_RCVD, LOTW_QSL_RCVD and EQSL_QSL_RCVD, the strongest taken.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "adif/adi_parser.h"
#include "station/confirmation_marks.h"

namespace duv {

enum class ConfirmationKind { LotwReport, EqslInbox, LoggerExport };

std::string_view KindName(ConfirmationKind kind);  // "a LoTW report", ...

// From the header and the markers met so far.
ConfirmationKind KindOf(const std::vector<AdiField>& header, const std::vector<AdiMarker>& markers);
ConfirmationKind KindOf(const AdiDocument& doc);
// A file of the QSL services' own making, whose records are confirmations, not contacts to add.
bool IsConfirmationReport(const std::vector<AdiField>& header, const std::vector<AdiMarker>& markers);
bool IsConfirmationReport(const AdiDocument& doc);

struct Confirmation {
  long file_record = 0;
  QslService service = QslService::Card;
  std::string call;                       // upper case
  std::optional<std::string_view> band;   // the band table's name; nothing when neither BAND nor FREQ says
  std::string mode, submode, mode_group;  // upper case, as the file gives them; each may be empty
  std::time_t at = 0;                     // QSO_DATE and TIME_ON, UTC
};

struct ConfirmationFile {
  ConfirmationKind kind = ConfirmationKind::LoggerExport;
  bool cut_short = false;  // a LoTW report without its end marker
  std::vector<Confirmation> confirmations;
  long not_confirming = 0;           // records that confirm nothing
  std::vector<AdiProblem> problems;  // of the file's structure and of confirming records
};

ConfirmationFile ReadConfirmations(const AdiDocument& doc);

}  // namespace duv
