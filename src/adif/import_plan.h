// An import worked out record by record: the problems that stop it, the contacts already in the log
// or earlier in the file, and per ADIF field what the log could not hold. The planner holds the
// log's index and a few counts, never the file.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "adif/adi_parser.h"
#include "adif/contact_import.h"
#include "adif/contact_index.h"

namespace duv {

// The most lines a report gives for one kind of problem; the rest are counted, "and N more".
inline constexpr std::size_t kReportLines = 20;

// A contact with the callsign, date and time of one already in the log or earlier in the file.
struct DuplicateContact {
  long file_record = 0;
  long long log_record = 0;  // 0 when the other is earlier in the file
  long earlier_file_record = 0;
  ContactRecord record{};
};

struct ImportPlan {
  std::vector<ContactRecord> contacts;       // to be appended, in file order (PlanImport only)
  long long taken = 0;                       // how many are to be appended
  std::vector<DuplicateContact> duplicates;  // the first kReportLines of them
  long long duplicate_count = 0;
  bool keep_duplicates = false;
  // Contacts the log has no place for (ImportedContact::refused), and callsigns cut of an operating
  // mark: the first kReportLines of each, "record 7: why".
  std::vector<std::string> refused;
  long long refused_count = 0;
  std::vector<std::string> calls_cut;
  long long calls_cut_count = 0;
  // Per ADIF field name, over the contacts to be appended; names past the first kCountedNames
  // are counted together.
  std::map<std::string, long> no_place;
  std::map<std::string, long> cut;
  long long other_no_place = 0;
  long long other_cut = 0;
};

// Distinct field names counted one by one.
inline constexpr std::size_t kCountedNames = 1000;

class ImportPlanner {
 public:
  explicit ImportPlanner(bool keep_duplicates);

  // A record already in the log, record 1 first.
  void AddLogRecord(const ContactRecord& record, long long number);
  // Whether the file's contact (one without problems) is to be appended.
  bool Take(const ImportedContact& contact);
  // At the end, under the log's lock: a record another writer added since the log was read.
  void AddMeanwhile(const ContactRecord& record, long long number);
  // Whether a contact taken is still to be appended once those are known; one that is not is
  // counted among the duplicates.
  bool StillNew(const ContactRecord& record);

  const ImportPlan& plan() const { return plan_; }

 private:
  ImportPlan plan_;
  ContactIndex index_;
  ContactIndex meanwhile_;
};

// Where the same contact as `contact` stands in the index, by the rule of the same contact, its
// other reading across a change of the clocks tried too.
std::optional<long long> FindSame(const ContactIndex& index, const ImportedContact& contact);

// A whole document converted at once, for a short text or a test.
struct ConvertedFile {
  std::vector<AdiProblem> problems;  // of the file's structure and of each record, in file order
  std::vector<ImportedContact> contacts;
};

ConvertedFile ConvertFile(const AdiDocument& doc, Zone zone, const MarkLetters& letters = {});

// `log` holds the records already in the log, record 1 first.
ImportPlan PlanImport(const ConvertedFile& file, const std::vector<ContactRecord>& log, bool keep_duplicates);

// "record 3 at byte 120: the record has no CALL", or "header at byte 7: ...".
std::string ProblemText(const AdiProblem& problem);

// The duplicates, then the counts of values with no place and of values cut, each list cut after
// kReportLines lines.
std::string PlanSummary(const ImportPlan& plan);

}  // namespace duv
