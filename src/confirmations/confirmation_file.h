// An ADIF file read as confirmations: which kind of file it is, told from the file itself (its header
// and markers, never its name), and each record that confirms a contact, with what the match rules
// compare: the callsign, the band, the mode and the UTC moment.
//
// - A LoTW report: PROGRAMID LoTW or APP_LoTW_ fields in its header, or its <APP_LoTW_EOF> marker;
//   QSL_RCVD Y is a LoTW match, and the report is whole only with that marker at its end.
// - An eQSL inbox: PROGRAMID naming eQSL; the other station's QSL_SENT Y via E is an eQSL.
// - Any other logger's export: QSL_RCVD, LOTW_QSL_RCVD and EQSL_QSL_RCVD, the strongest taken.
//
// The file is read as a stream: what is kept of it is what the matching needs of each confirmation
// and where its record stands in the file, never the records themselves.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "adif/adi_parser.h"
#include "station/confirmation_marks.h"
#include "station/mode_table.h"

namespace duv {

enum class ConfirmationKind { LotwReport, EqslInbox, LoggerExport };

std::string_view KindName(ConfirmationKind kind);  // "a LoTW report", ...

// From the header and the markers met so far.
ConfirmationKind KindOf(const std::vector<AdiField>& header, const std::vector<AdiMarker>& markers);
ConfirmationKind KindOf(const AdiDocument& doc);
// A file of the QSL services' own making, whose records are confirmations, not contacts to add.
bool IsConfirmationReport(const std::vector<AdiField>& header, const std::vector<AdiMarker>& markers);
bool IsConfirmationReport(const AdiDocument& doc);

// Where a record stands in the file: from its first field to just after its <EOR>.
struct FileStretch {
  std::size_t begins = 0, ends = 0;
};

struct Confirmation {
  long file_record = 0;
  FileStretch bytes;
  QslService service = QslService::Card;
  std::string call;                      // upper case
  std::optional<std::string_view> band;  // the band table's name; nothing when neither BAND nor FREQ says
  std::string mode, submode;             // upper case, as the file gives them; each may be empty
  std::optional<AdifMode> adif_mode;     // the submode (else the mode) as the mode table knows it
  std::string_view mode_group;           // APP_LoTW_MODEGROUP when one of the groups; else empty
  std::time_t at = 0;                    // QSO_DATE and TIME_ON, UTC
  bool to_the_second = true;             // TIME_ON gave seconds
  std::uint8_t received = 0;             // what its fields say was received (the reader's own)
};

// A record that confirms, but whose callsign, date or time cannot be read.
struct UnreadableRecord {
  AdiProblem problem;
  FileStretch bytes;
};

struct ConfirmationFile {
  ConfirmationKind kind = ConfirmationKind::LoggerExport;
  bool cut_short = false;  // a LoTW report without its end marker
  bool has_header = false;
  std::vector<AdiField> header;  // the file's own, for the left-over file
  std::vector<Confirmation> confirmations;
  long not_confirming = 0;                   // records that confirm nothing
  std::vector<UnreadableRecord> unreadable;  // passed over, in file order
  std::optional<AdiProblem> stop;            // what stopped the reading: nothing after it can be trusted
};

// A file read record by record; the kind is settled by what stands after the last record.
class ConfirmationReader {
 public:
  ConfirmationReader(bool has_header, const std::vector<AdiField>& header);
  // One record of the file, which ends just before `ends`.
  void Add(const AdiRecord& record, std::size_t ends);
  ConfirmationFile Finish(const std::vector<AdiMarker>& markers, const std::optional<AdiProblem>& stop);

 private:
  ConfirmationFile file_;
  std::vector<std::uint8_t> unreadable_received_;
  long records_ = 0;
  ModeLookup modes_;
};

// The whole stream read; the whole document read, for a short text or a test.
ConfirmationFile ReadConfirmations(AdiStream& stream);
ConfirmationFile ReadConfirmations(const AdiDocument& doc);

}  // namespace duv
