/*
 * Joins the file's confirmations to the log's contacts by callsign and turns the matches into at
 * most one mark per log record. The planner starts with an empty contact list for each callsign
 * confirmed and fills the lists as log records are added. It then settles the confirmations in
 * file order from those lists alone, so the whole log must be added before finishing. The result
 * is a plan with counts and misses, and the misses can be listed as text.
 */
#include "confirmations/confirm_plan.h"

#include <functional>
#include <map>
#include <string_view>

#include "core/text.h"
#include "logstore/record_fields.h"

namespace duv {
namespace {

// The log's callsign field as the rules compare it: upper case, without the blanks around it.
std::string_view CallOf(const ContactRecord& record, char (&upper)[kCallsignField.width]) {
  // The result is a view into the caller's buffer, valid only until that buffer is reused or gone.
  // The buffer is as wide as the field, so a call that fills it still fits.
  const std::string_view call = TrimBlanks(FieldBytes(record, kCallsignField));
  for (std::size_t i = 0; i < call.size(); ++i) {
    const char c = call[i];
    upper[i] = UpperByte(c);
  }
  return {upper, call.size()};
}

std::string Joined(const std::vector<long long>& records) {
  std::string text;
  for (std::size_t i = 0; i < records.size(); ++i) {
    // The last gap takes " and ": three records give "3, 5 and 9", one gives "3", none gives an
    // empty text.
    if (i > 0) text += i + 1 == records.size() ? " and " : ", ";
    text += std::to_string(records[i]);
  }
  return text;
}

std::string UtcText(std::time_t at) {
  std::tm utc{};
  gmtime_r(&at, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
  return text;
}

}  // namespace

ConfirmPlanner::ConfirmPlanner(const ConfirmationFile& file, Zone zone) : file_(file), zone_(zone) {
  contacts_of_.reserve(file.confirmations.size());
  // The filter doubles from 64 bits until it has 32 per confirmation or reaches 4,194,304: 100
  // confirmations ask for 3,200 and get 4,096. A power of two lets size minus one serve as the
  // mask.
  std::size_t bits = 64;
  while (bits < 32 * file.confirmations.size() && bits < (std::size_t{1} << 22)) bits *= 2;
  asked_.resize(bits);
  const std::size_t mask = asked_.size() - 1;
  for (const Confirmation& confirmation : file.confirmations) {
    const std::string_view call = LoggedCall(confirmation.call);
    contacts_of_.try_emplace(std::string(call));
    asked_[CallHash{}(call)&mask] = true;
  }
}

void ConfirmPlanner::AddLogRecord(const ContactRecord& record, long long number) {
  char upper[kCallsignField.width];
  const std::string_view call = CallOf(record, upper);
  // A clear bit proves the callsign was not asked for. A set bit may belong to another callsign
  // with the same low hash bits, so the table still decides.
  if (!asked_[CallHash{}(call) & (asked_.size() - 1)]) return;
  const auto at = contacts_of_.find(call);
  if (at != contacts_of_.end()) at->second.push_back(ReadLogContact(record, number, zone_, &modes_));
}

ConfirmPlan ConfirmPlanner::Finish(const MarkLetters& letters) const {
  ConfirmPlan plan;
  std::map<long long, MarkWrite> marks;  // the marks changed so far, by record
  for (std::size_t n = 0; n < file_.confirmations.size(); ++n) {
    const Confirmation& confirmation = file_.confirmations[n];
    if (!confirmation.band) {
      plan.no_band.push_back({n, {}});
      continue;
    }
    // The constructor entered a list under this same key, so the lookup succeeds, though the list
    // may be empty.
    const std::vector<LogContact>& contacts = contacts_of_.find(LoggedCall(confirmation.call))->second;
    const MatchResult match = MatchConfirmation(confirmation, contacts);
    if (match.kind == MatchResult::Unmatched) {
      plan.unmatched.push_back({n, {}});
      continue;
    }
    if (match.kind == MatchResult::Ambiguous) {
      plan.ambiguous.push_back({n, match.records});
      continue;
    }
    const long long record = match.records.front();
    if (match.by_exact_time) ++plan.by_exact_time;
    if (match.by_cut_call) ++plan.by_cut_call;
    char seen = ' ';
    for (const LogContact& contact : contacts) {
      if (contact.record != record) continue;
      if (!contact.band) plan.without_mhz.push_back({n, {record}});
      seen = contact.mark;
    }
    // A second confirmation of the same record is weighed against the mark the first one left, not
    // the log's. One record can thus count under both set and upgraded yet give a single write.
    const auto changed = marks.find(record);
    const char current = changed != marks.end() ? changed->second.mark : seen;
    const ConfirmedMark after = Confirm(current, confirmation.service, letters);
    switch (after.change) {
      case MarkChange::Already:
        ++plan.already;
        continue;
      case MarkChange::Set:
        ++plan.set;
        break;
      case MarkChange::Upgraded:
        ++plan.upgraded;
        break;
    }
    // The seen mark stays the one read from the log, even when a later confirmation replaces the
    // new mark.
    marks[record] = {record, after.mark, seen};
  }
  for (const auto& [record, write] : marks) plan.writes.push_back(write);
  return plan;
}

ConfirmPlan PlanConfirmations(const ConfirmationFile& file, std::span<const ContactRecord> log, Zone zone,
                              const MarkLetters& letters) {
  ConfirmPlanner planner(file, zone);
  for (std::size_t i = 0; i < log.size(); ++i) planner.AddLogRecord(log[i], static_cast<long long>(i) + 1);
  return planner.Finish(letters);
}

namespace {
constexpr std::size_t kShownValue = 32;
}  // namespace

std::string MissList(const ConfirmationFile& file, const std::vector<ConfirmationMiss>& misses,
                     std::size_t most) {
  std::string text;
  for (std::size_t i = 0; i < misses.size() && i < most; ++i) {
    const ConfirmationMiss& miss = misses[i];
    const Confirmation& c = file.confirmations[miss.confirmation];
    // The file's own texts, shown as the ADIF messages show values: no control byte reaches the terminal.
    text += "  record " + std::to_string(c.file_record) + ": " + Shown(c.call, kShownValue) + " " +
            std::string(c.band.value_or("(no band)")) + " " +
            (!c.submode.empty() ? Shown(c.submode, kShownValue)
             : !c.mode.empty()  ? Shown(c.mode, kShownValue)
                                : "(no mode)") +
            " " + UtcText(c.at) + " (" + std::string(ServiceName(c.service)) + ")";
    if (!miss.records.empty()) text += miss.records.size() == 1 ? ", log record " : ", log records ";
    text += Joined(miss.records) + "\n";
  }
  // With 12 misses and a limit of 10, the list ends in "and 2 more".
  if (misses.size() > most) text += "  and " + std::to_string(misses.size() - most) + " more\n";
  return text;
}

}  // namespace duv
