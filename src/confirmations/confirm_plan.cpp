#include "confirmations/confirm_plan.h"

#include <functional>
#include <map>
#include <string_view>
#include <unordered_map>

#include "core/text.h"
#include "logstore/record_fields.h"

namespace duv {
namespace {

// Hashes a callsign given as a string or as a view of one, so a record's callsign is looked up
// without a string made for it.
struct CallHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view call) const { return std::hash<std::string_view>{}(call); }
};

// The log's callsign field as the rules compare it: upper case, without the blanks around it.
std::string_view CallOf(const ContactRecord& record, char (&upper)[kCallsignField.width]) {
  const std::string_view call = TrimBlanks(FieldBytes(record, kCallsignField));
  for (std::size_t i = 0; i < call.size(); ++i) {
    const char c = call[i];
    upper[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return {upper, call.size()};
}

std::string Joined(const std::vector<long long>& records) {
  std::string text;
  for (std::size_t i = 0; i < records.size(); ++i) {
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

ConfirmPlan PlanConfirmations(const ConfirmationFile& file, std::span<const ContactRecord> log, Zone zone,
                              const MarkLetters& letters) {
  ConfirmPlan plan;
  // The log indexed in one pass, callsign -> its contacts read for the rules, for the callsigns the
  // file confirms: the cost is one look-up a record and one a confirmation, whatever the sizes.
  std::unordered_map<std::string, std::vector<LogContact>, CallHash, std::equal_to<>> contacts_of;
  contacts_of.reserve(file.confirmations.size());
  // One bit a hash of the callsigns asked for, small enough to stay in the cache: most of a log's
  // records are passed over without a look into the table.
  std::size_t bits = 64;
  while (bits < 32 * file.confirmations.size() && bits < (std::size_t{1} << 22)) bits *= 2;
  std::vector<bool> asked(bits);
  const std::size_t mask = asked.size() - 1;
  for (const Confirmation& confirmation : file.confirmations) {
    contacts_of.try_emplace(confirmation.call);
    asked[CallHash{}(confirmation.call) & mask] = true;
  }
  for (std::size_t i = 0; i < log.size(); ++i) {
    char upper[kCallsignField.width];
    const std::string_view call = CallOf(log[i], upper);
    if (!asked[CallHash{}(call)&mask]) continue;
    const auto at = contacts_of.find(call);
    if (at != contacts_of.end())
      at->second.push_back(ReadLogContact(log[i], static_cast<long long>(i) + 1, zone));
  }
  std::map<long long, char> marks;  // the marks changed so far, by record
  for (std::size_t n = 0; n < file.confirmations.size(); ++n) {
    const Confirmation& confirmation = file.confirmations[n];
    const auto at = contacts_of.find(confirmation.call);
    const MatchResult match = MatchConfirmation(confirmation, at->second);
    if (match.kind == MatchResult::Unmatched) {
      plan.unmatched.push_back({n, {}});
      continue;
    }
    if (match.kind == MatchResult::Ambiguous) {
      plan.ambiguous.push_back({n, match.records});
      continue;
    }
    const long long record = match.records.front();
    for (const LogContact& contact : at->second) {
      if (contact.record == record && !contact.band) plan.without_mhz.push_back({n, {record}});
    }
    const auto changed = marks.find(record);
    const char current = changed != marks.end()
                             ? changed->second
                             : FieldBytes(log[static_cast<std::size_t>(record - 1)], kConfirmedField)[0];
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
    marks[record] = after.mark;
  }
  for (const auto& [record, mark] : marks) plan.writes.push_back({record, mark});
  return plan;
}

namespace {
constexpr std::size_t kShownValue = 32;
}  // namespace

std::string MissList(const ConfirmationFile& file, const std::vector<ConfirmationMiss>& misses) {
  std::string text;
  for (const ConfirmationMiss& miss : misses) {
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
  return text;
}

}  // namespace duv
