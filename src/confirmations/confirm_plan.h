// The confirmations of a file set against the log, worked out in full before a byte is written: the
// log read once, record by record, and only the contacts with a callsign the file confirms kept;
// each confirmation matched among the contacts of its callsign only, and the one mark byte each
// matched record ends with.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "confirmations/confirmation_file.h"
#include "confirmations/match_rules.h"
#include "logstore/contact_record.h"
#include "settings/mark_letters.h"

namespace duv {

struct MarkWrite {
  long long record = 0;  // counted from 1
  char mark = ' ';
  char seen = ' ';  // the mark the record held when the log was read
};

struct ConfirmationMiss {
  std::size_t confirmation = 0;    // its place in ConfirmationFile::confirmations
  std::vector<long long> records;  // the candidates, for an ambiguous one
};

struct ConfirmPlan {
  std::vector<MarkWrite> writes;  // in record order, one per record
  long set = 0, already = 0, upgraded = 0;
  std::vector<ConfirmationMiss> unmatched, ambiguous;
  std::vector<ConfirmationMiss> no_band;      // neither BAND nor FREQ gives one: matched to nothing
  std::vector<ConfirmationMiss> without_mhz;  // matched the one candidate, whose MHz gives no band
  long by_exact_time = 0;                     // matched among several by the time alone
  long by_cut_call = 0;                       // matched to a callsign the log holds cut to 10
};

// Hashes a callsign given as a string or as a view of one.
struct CallHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view call) const { return std::hash<std::string_view>{}(call); }
};

class ConfirmPlanner {
 public:
  // `zone` is the zone the log's dates and times are in. The file must outlive the planner.
  ConfirmPlanner(const ConfirmationFile& file, Zone zone);
  // Each record of the log, record 1 first.
  void AddLogRecord(const ContactRecord& record, long long number);
  ConfirmPlan Finish(const MarkLetters& letters) const;

 private:
  const ConfirmationFile& file_;
  Zone zone_;
  ModeLookup modes_;
  // Callsign -> its contacts, read for the rules, for the callsigns the file confirms only.
  std::unordered_map<std::string, std::vector<LogContact>, CallHash, std::equal_to<>> contacts_of_;
  // One bit a hash of the callsigns asked for, small enough to stay in the cache: most of a log's
  // records are passed over without a look into the table.
  std::vector<bool> asked_;
};

// `log` holds the log's records, record 1 first.
ConfirmPlan PlanConfirmations(const ConfirmationFile& file, std::span<const ContactRecord> log, Zone zone,
                              const MarkLetters& letters);

// "record 7: W1AW 20m CW 2023-01-02 09:30:00 UTC, log records 3 and 5" and the like, one per line;
// after `most` lines, how many more.
std::string MissList(const ConfirmationFile& file, const std::vector<ConfirmationMiss>& misses,
                     std::size_t most);

}  // namespace duv
