// One ADIF record as the new-contact form would store it: upper case, each value cut to its field
// (CALL 10, GRIDSQUARE 5, the date mm-dd-yyyy and the time hh:mm:ss in the log's zone, FREQ 7, the
// SUBMODE or else the MODE 4, and the mark: the program's own APP_DUVLOG_MARK letter as it stands,
// else the letter of the first received confirmation of QSL_RCVD, LOTW_QSL_RCVD and EQSL_QSL_RCVD,
// else N for a QSL_RCVD that says no). What the log has no place for, and what was cut, is named,
// so nothing is lost unseen.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "adif/adi_parser.h"
#include "logstore/contact_record.h"
#include "settings/mark_letters.h"
#include "station/contact_time.h"

namespace duv {

struct ImportedContact {
  long file_record = 0;
  ContactRecord record{};
  std::vector<std::string> no_place;  // ADIF field names whose values the log cannot hold
  std::vector<std::string> cut;       // field names whose values were cut to fit
  std::vector<AdiProblem> problems;   // why the record cannot be taken; empty when it can
  // Why the log has no place for this contact, which is passed over while the others are taken
  // (a callsign that cut would be another station's); empty when it has.
  std::string refused;
  std::string call_as_given;  // the callsign before an operating mark was cut from it, or empty
  // In a log kept in local time, within a minute of the moment the clocks change: the record as the
  // clock would read it by the offset on the other side of the change, so that the same contact
  // logged across the change is known (the rule of the same contact compares the log's clock).
  std::vector<ContactRecord> also_reads_as;
};

// A callsign longer than the log's 10 characters keeps its station and country only when what is
// cut away is an operating mark at its end (/P, /M, /A, /QRP, /QRPP): that is cut. Any other is
// another station cut (VP2V/W1ABCD is not VP2V/W1ABC; TF/DL2NWK/MM cut counts for Iceland): nothing
// then, and `why` says so.
std::optional<std::string> CallToFit(std::string_view call, std::string& why);

// `zone` is the zone the log keeps its dates and times in; ADIF's are UTC.
ImportedContact ImportContact(const AdiRecord& adif, Zone zone, const MarkLetters& letters = {});

}  // namespace duv
