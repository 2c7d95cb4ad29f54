/*
 * Decides contact by contact what an import takes, and gathers the report on the rest. The log's
 * records must all go in through AddLogRecord first; Take then judges the file's contacts in order
 * and puts each new one in the same index, so that later ones are compared with it too. The sign
 * of a place tells the two apart: log records are positive, file records negative. A second index,
 * filled by AddMeanwhile, lets StillNew judge a taken contact once more. Lists stop at
 * kReportLines while their counts go on, and PlanSummary prints the difference.
 */
#include "adif/import_plan.h"

#include <cstdio>

#include "core/text.h"
#include "logstore/record_fields.h"

namespace duv {
namespace {

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Caps the names held, so a file full of invented field names cannot grow the map without end. A
// name already in it goes on being counted; new ones past the cap only add to `others`.
void Count(std::map<std::string, long>& counts, long long& others, const std::string& name) {
  if (auto at = counts.find(name); at != counts.end()) {
    ++at->second;
  } else if (counts.size() < kCountedNames) {
    counts.emplace(name, 1);
  } else {
    ++others;
  }
}

std::string CountTable(const std::map<std::string, long>& counts, long long others) {
  std::string text;
  std::size_t lines = 0;
  long long values_more = 0;
  for (const auto& [name, count] : counts) {
    // Names past the limit still run through the loop, so that `lines` ends as the number of all
    // names and their values are summed for the closing line.
    if (lines++ >= kReportLines) {
      values_more += count;
      continue;
    }
    char line[96];
    std::snprintf(line, sizeof line, "  %-20s %6ld\n", name.c_str(), count);
    text += line;
  }
  if (lines > kReportLines) {
    text += "  and " + std::to_string(lines - kReportLines) + " more fields, " + std::to_string(values_more) +
            (values_more == 1 ? " value\n" : " values\n");
  }
  // These can be given only as values, since their names were not kept.
  if (others > 0) text += "  and " + std::to_string(others) + " values of further fields\n";
  return text;
}

}  // namespace

ImportPlanner::ImportPlanner(bool keep_duplicates) { plan_.keep_duplicates = keep_duplicates; }

// `number` must start at 1, because Take reads a place above 0 as a log record. Of several log
// records that are the same contact, the first is the one reported.
void ImportPlanner::AddLogRecord(const ContactRecord& record, long long number) {
  index_.FindOrAdd(record, number);
}

// True means that the caller is to store the contact; the plan itself only counts it.
bool ImportPlanner::Take(const ImportedContact& contact) {
  const auto record = [&] { return "record " + std::to_string(contact.file_record) + ": "; };
  // Comes before the index is touched, so a refused contact never makes a later one a duplicate.
  if (!contact.refused.empty()) {
    if (plan_.refused.size() < kReportLines) plan_.refused.push_back(record() + contact.refused);
    ++plan_.refused_count;
    return false;
  }
  // Where each contact already stands: a log record (> 0) or an earlier record of the file (< 0).
  const ContactKey key = ContactKeyOf(contact.record);
  // A look and an add in place of FindOrAdd, because the other clock readings must fail as well
  // before the contact counts as new. Only its own reading is added.
  auto at = index_.Find(key);
  for (std::size_t i = 0; !at && i < contact.also_reads_as.size(); ++i)
    at = index_.Find(contact.also_reads_as[i]);
  if (!at) index_.Add(key, -contact.file_record);
  if (at) {
    if (plan_.duplicates.size() < kReportLines) {
      plan_.duplicates.push_back(
          {contact.file_record, *at > 0 ? *at : 0, *at < 0 ? static_cast<long>(-*at) : 0, contact.record});
    }
    ++plan_.duplicate_count;
    // With duplicates kept, the contact is listed as one and still taken, so it adds to both
    // counts.
    if (!plan_.keep_duplicates) return false;
  }
  ++plan_.taken;
  if (!contact.call_as_given.empty()) {
    if (plan_.calls_cut.size() < kReportLines)
      plan_.calls_cut.push_back(record() + Shown(contact.call_as_given) + " kept as " +
                                Trimmed(std::string(FieldBytes(contact.record, kCallsignField))));
    ++plan_.calls_cut_count;
  }
  // Reached only by contacts that are taken, so the values of a skipped duplicate are not reported
  // as lost.
  for (const std::string& name : contact.no_place) Count(plan_.no_place, plan_.other_no_place, name);
  for (const std::string& name : contact.cut) Count(plan_.cut, plan_.other_cut, name);
  return true;
}

void ImportPlanner::AddMeanwhile(const ContactRecord& record, long long number) {
  meanwhile_.FindOrAdd(record, number);
}

// Only for a contact that Take has accepted, since a match takes back its count in `taken`.
bool ImportPlanner::StillNew(const ContactRecord& record) {
  if (plan_.keep_duplicates || meanwhile_.size() == 0) return true;
  // The contact goes in at place 0, so a later AddMeanwhile of the same one finds it and leaves
  // the 0. A match at 0 is therefore no reason to drop a contact; only a positive place is.
  const auto at = meanwhile_.FindOrAdd(record, 0);
  if (!at || *at <= 0) return true;
  if (plan_.duplicates.size() < kReportLines) plan_.duplicates.push_back({0, *at, 0, record});
  ++plan_.duplicate_count;
  --plan_.taken;
  return false;
}

// Tries the readings in the same order as Take, but adds nothing.
std::optional<long long> FindSame(const ContactIndex& index, const ImportedContact& contact) {
  if (const auto at = index.Find(contact.record)) return at;
  for (const ContactRecord& other : contact.also_reads_as) {
    if (const auto at = index.Find(other)) return at;
  }
  return std::nullopt;
}

// Contacts with problems are put in the list too, so the caller must look at `problems` before
// planning.
ConvertedFile ConvertFile(const AdiDocument& doc, Zone zone, const MarkLetters& letters) {
  ConvertedFile file;
  for (const AdiRecord& record : doc.records) {
    ImportedContact contact = ImportContact(record, zone, letters);
    file.problems.insert(file.problems.end(), contact.problems.begin(), contact.problems.end());
    file.contacts.push_back(std::move(contact));
  }
  // A structural problem stops the reading, so it comes after every record read before it.
  file.problems.insert(file.problems.end(), doc.problems.begin(), doc.problems.end());
  return file;
}

ImportPlan PlanImport(const ConvertedFile& file, const std::vector<ContactRecord>& log,
                      bool keep_duplicates) {
  ImportPlanner planner(keep_duplicates);
  for (std::size_t i = 0; i < log.size(); ++i) planner.AddLogRecord(log[i], static_cast<long long>(i) + 1);
  std::vector<ContactRecord> contacts;
  for (const ImportedContact& contact : file.contacts) {
    if (planner.Take(contact)) contacts.push_back(contact.record);
  }
  // The planner's plan holds counts and report lines; the contacts were gathered here and are put
  // in last.
  ImportPlan plan = planner.plan();
  plan.contacts = std::move(contacts);
  return plan;
}

std::string ProblemText(const AdiProblem& problem) {
  const std::string where = problem.record == 0 ? "header" : "record " + std::to_string(problem.record);
  // The message quotes the file's bytes, shown escaped where it was made; escaped again here, in case.
  return where + " at byte " + std::to_string(problem.offset) + ": " + Shown(problem.message, kShownWhole);
}

std::string PlanSummary(const ImportPlan& plan) {
  std::string text;
  if (plan.duplicate_count > 0) {
    text += plan.keep_duplicates
                ? "Already in the log (the same callsign, band and mode within a minute), taken again:\n"
                : "Already in the log (the same callsign, band and mode within a minute), skipped:\n";
    for (const DuplicateContact& d : plan.duplicates) {
      text += "  record " + std::to_string(d.file_record) + ": " +
              Shown(Trimmed(std::string(FieldBytes(d.record, kCallsignField)))) + " " +
              Shown(FieldBytes(d.record, kDateField)) + " " + Shown(FieldBytes(d.record, kTimeField)) + ", ";
      // Both numbers are 0 when the index gave the place as 0, as it does for one beyond 32 bits.
      text += d.log_record > 0 ? "log record " + std::to_string(d.log_record)
              : d.earlier_file_record > 0
                  ? "record " + std::to_string(d.earlier_file_record) + " of this file"
                  : std::string("an earlier contact");
      text += "\n";
    }
    // With 10 duplicates and 3 of them listed, this says "and 7 more".
    if (const long long more = plan.duplicate_count - static_cast<long long>(plan.duplicates.size());
        more > 0)
      text += "  and " + std::to_string(more) + " more\n";
  }
  auto listed = [&](const char* title, const std::vector<std::string>& lines, long long count) {
    if (count == 0) return;
    text += title;
    for (const std::string& line : lines) text += "  " + line + "\n";
    if (count > static_cast<long long>(lines.size()))
      text += "  and " + std::to_string(count - static_cast<long long>(lines.size())) + " more\n";
  };
  listed("Not added, the log has no place for them:\n", plan.refused, plan.refused_count);
  listed("Callsigns cut to the log's 10 characters, an operating mark left out:\n", plan.calls_cut,
         plan.calls_cut_count);
  if (!plan.no_place.empty() || plan.other_no_place > 0)
    text += "Values the log has no place for (not kept):\n" + CountTable(plan.no_place, plan.other_no_place);
  if (!plan.cut.empty() || plan.other_cut > 0)
    text += "Values cut to fit the log's fields:\n" + CountTable(plan.cut, plan.other_cut);
  return text;
}

}  // namespace duv
