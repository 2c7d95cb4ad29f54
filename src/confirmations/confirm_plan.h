// The confirmations of a file set against the log, worked out in full before a byte is written: the
// log indexed once by callsign, each confirmation matched among the contacts of its callsign only,
// and the one mark byte each matched record ends with.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "confirmations/confirmation_file.h"
#include "confirmations/match_rules.h"
#include "logstore/contact_record.h"
#include "settings/mark_letters.h"

namespace duv {

struct MarkWrite {
  long long record = 0;  // counted from 1
  char mark = ' ';
};

struct ConfirmationMiss {
  std::size_t confirmation = 0;    // its place in ConfirmationFile::confirmations
  std::vector<long long> records;  // the candidates, for an ambiguous one
};

struct ConfirmPlan {
  std::vector<MarkWrite> writes;  // in record order, one per record
  long set = 0, already = 0, upgraded = 0;
  std::vector<ConfirmationMiss> unmatched, ambiguous;
  std::vector<ConfirmationMiss> without_mhz;  // matched the one candidate, whose MHz gives no band
};

// `log` holds the log's records, record 1 first; `zone` is the zone its dates and times are in.
ConfirmPlan PlanConfirmations(const ConfirmationFile& file, std::span<const ContactRecord> log, Zone zone,
                              const MarkLetters& letters);

// "record 7: W1AW 20m CW 2023-01-02 09:30:00 UTC, log records 3 and 5" and the like, one per line.
std::string MissList(const ConfirmationFile& file, const std::vector<ConfirmationMiss>& misses);

}  // namespace duv
