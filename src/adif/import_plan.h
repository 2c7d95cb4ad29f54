// An import worked out in full before anything is written: every record converted, the problems that
// stop it, the contacts already in the log, and per ADIF field what the log could not hold.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "adif/adi_parser.h"
#include "adif/contact_import.h"

namespace duv {

struct ConvertedFile {
  std::vector<AdiProblem> problems;  // of the file's structure and of each record, in file order
  std::vector<ImportedContact> contacts;
};

ConvertedFile ConvertFile(const AdiDocument& doc, Zone zone);

// A contact with the callsign, date and time of one already in the log or earlier in the file.
struct DuplicateContact {
  long file_record = 0;
  long long log_record = 0;  // 0 when the other is earlier in the file
  long earlier_file_record = 0;
  ContactRecord record{};
};

struct ImportPlan {
  std::vector<ContactRecord> contacts;  // to be appended, in file order
  std::vector<DuplicateContact> duplicates;
  bool keep_duplicates = false;
  // Per ADIF field name, over the contacts to be appended.
  std::map<std::string, long> no_place;
  std::map<std::string, long> cut;
};

// `log` holds the records already in the log, record 1 first.
ImportPlan PlanImport(const ConvertedFile& file, const std::vector<ContactRecord>& log, bool keep_duplicates);

// "record 3 at byte 120: the record has no CALL", or "header at byte 7: ...".
std::string ProblemText(const AdiProblem& problem);

// The duplicates, then the counts of values with no place and of values cut.
std::string PlanSummary(const ImportPlan& plan);

}  // namespace duv
