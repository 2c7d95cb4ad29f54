#include "adif/import_plan.h"

#include <cstdio>
#include <unordered_map>

#include "core/text.h"
#include "logstore/record_fields.h"

namespace duv {
namespace {

std::string ContactKey(const ContactRecord& r) {
  std::string key = UpperCase(FieldBytes(r, kCallsignField));
  key += FieldBytes(r, kDateField);
  key += FieldBytes(r, kTimeField);
  return key;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string CountTable(const std::map<std::string, long>& counts) {
  std::string text;
  for (const auto& [name, count] : counts) {
    char line[96];
    std::snprintf(line, sizeof line, "  %-20s %6ld\n", name.c_str(), count);
    text += line;
  }
  return text;
}

}  // namespace

ConvertedFile ConvertFile(const AdiDocument& doc, Zone zone) {
  ConvertedFile file;
  for (const AdiRecord& record : doc.records) {
    ImportedContact contact = ImportContact(record, zone);
    file.problems.insert(file.problems.end(), contact.problems.begin(), contact.problems.end());
    file.contacts.push_back(std::move(contact));
  }
  // A structural problem stops the reading, so it comes after every record read before it.
  file.problems.insert(file.problems.end(), doc.problems.begin(), doc.problems.end());
  return file;
}

ImportPlan PlanImport(const ConvertedFile& file, const std::vector<ContactRecord>& log,
                      bool keep_duplicates) {
  ImportPlan plan;
  plan.keep_duplicates = keep_duplicates;
  // Where each contact already stands: a log record (> 0) or an earlier record of the file (< 0).
  std::unordered_map<std::string, long long> known;
  for (std::size_t i = 0; i < log.size(); ++i)
    known.emplace(ContactKey(log[i]), static_cast<long long>(i) + 1);
  for (const ImportedContact& contact : file.contacts) {
    const auto [at, fresh] = known.emplace(ContactKey(contact.record), -contact.file_record);
    if (!fresh) {
      DuplicateContact duplicate{contact.file_record, at->second > 0 ? at->second : 0,
                                 at->second < 0 ? static_cast<long>(-at->second) : 0, contact.record};
      plan.duplicates.push_back(duplicate);
      if (!keep_duplicates) continue;
    }
    plan.contacts.push_back(contact.record);
    for (const std::string& name : contact.no_place) ++plan.no_place[name];
    for (const std::string& name : contact.cut) ++plan.cut[name];
  }
  return plan;
}

std::string ProblemText(const AdiProblem& problem) {
  const std::string where = problem.record == 0 ? "header" : "record " + std::to_string(problem.record);
  return where + " at byte " + std::to_string(problem.offset) + ": " + problem.message;
}

std::string PlanSummary(const ImportPlan& plan) {
  std::string text;
  if (!plan.duplicates.empty()) {
    text += plan.keep_duplicates ? "Already in the log (same callsign, date and time), taken again:\n"
                                 : "Already in the log (same callsign, date and time), skipped:\n";
    for (const DuplicateContact& d : plan.duplicates) {
      text += "  record " + std::to_string(d.file_record) + ": " +
              Trimmed(std::string(FieldBytes(d.record, kCallsignField))) + " " +
              std::string(FieldBytes(d.record, kDateField)) + " " +
              std::string(FieldBytes(d.record, kTimeField)) + ", ";
      text += d.log_record > 0 ? "log record " + std::to_string(d.log_record)
                               : "record " + std::to_string(d.earlier_file_record) + " of this file";
      text += "\n";
    }
  }
  if (!plan.no_place.empty())
    text += "Values the log has no place for (not kept):\n" + CountTable(plan.no_place);
  if (!plan.cut.empty()) text += "Values cut to fit the log's fields:\n" + CountTable(plan.cut);
  return text;
}

}  // namespace duv
