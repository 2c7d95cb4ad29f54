/*
 * Turns a stored log record into a LogContact and decides which contacts a confirmation belongs
 * to. ReadLogContact does the parsing once per record, so the rules compare prepared values.
 * MatchConfirmation then runs kMatchRules over the given contacts, drops each at its first failing
 * rule, narrows the rest by loose verdicts and last by exact time. Nothing is kept between calls
 * here; a ModeLookup belongs to the caller.
 */
#include "confirmations/match_rules.h"

#include <algorithm>

#include "core/text.h"
#include "logstore/record_fields.h"
#include "station/band_table.h"
#include "station/frequency_text.h"
#include "station/mode_group.h"

namespace duv {
namespace {

// The empty test keeps a confirmation without a call from matching a contact whose callsign field
// is blank. Only the confirmation's call is cut: KH6/W1ABC/P, 11 characters, is compared as
// KH6/W1ABC/.
Verdict SameCallsign(const Confirmation& c, const LogContact& contact) {
  return !c.call.empty() && LoggedCall(c.call) == contact.call ? Verdict::Holds : Verdict::Fails;
}

Verdict SameBand(const Confirmation& c, const LogContact& contact) {
  // Both an absent MHz and one outside the bands leave contact.band empty, so outside_bands must
  // be tested before the loose verdict below.
  if (!c.band || contact.outside_bands) return Verdict::Fails;
  if (!contact.band) return Verdict::HoldsLoosely;
  return *contact.band == *c.band ? Verdict::Holds : Verdict::Fails;
}

Verdict SameMode(const Confirmation& c, const LogContact& contact) {
  if (contact.mode_text.empty()) return Verdict::Fails;
  const std::optional<AdifMode>& theirs = c.adif_mode;
  // A submode missing on either side does not count against the pair: SSB alone holds fully to SSB
  // with USB. USB against LSB goes on to the group test.
  if (contact.mode && theirs && contact.mode->mode == theirs->mode &&
      (contact.mode->submode.empty() || theirs->submode.empty() || contact.mode->submode == theirs->submode))
    return Verdict::Holds;
  // A mode neither table knows is compared as it is written, cut to the log's width.
  for (const std::string& name : {c.submode, c.mode}) {
    if (!name.empty() && name.substr(0, kModeField.width) == contact.mode_text) return Verdict::Holds;
  }
  if (!contact.mode) return Verdict::Fails;
  // The confirmation's own group goes before the one derived from its mode. With neither, the
  // empty group equals only an empty group.
  const std::string_view group = !c.mode_group.empty() ? std::string_view(c.mode_group)
                                 : theirs              ? QslModeGroup(theirs->mode)
                                                       : std::string_view();
  return QslModeGroup(contact.mode->mode) == group ? Verdict::HoldsLoosely : Verdict::Fails;
}

// No zone is a day from UTC: a local time further than that from the confirmation's is not worth the
// zone's rules.
constexpr std::time_t kFurthestZone = std::time_t{24} * 60 * 60;

// Every instant the contact's date and time can stand for.
std::vector<std::time_t> InstantsOf(const LogContact& contact) {
  if (!contact.moment) return {};
  if (contact.zone == Zone::Utc) return {UtcInstant(*contact.moment)};
  return LocalInstants(*contact.moment);
}

// Rounds down before 1970 too: -1 gives -60 / 60 = -1, where plain division would give 0 and merge
// two minutes.
std::time_t MinuteOf(std::time_t at) { return at >= 0 ? at / 60 : (at - 59) / 60; }

// The logged time is the confirmation's: to the second, or to the minute where one has no seconds.
bool AtTheSameTime(const Confirmation& c, const LogContact& contact) {
  const bool seconds = c.to_the_second && contact.to_the_second;
  for (const std::time_t at : InstantsOf(contact)) {
    // Minutes are compared as clock minutes, not as a distance: 12:00:59 and 12:01:00 differ.
    if (seconds ? at == c.at : MinuteOf(at) == MinuteOf(c.at)) return true;
  }
  return false;
}

Verdict WithinTheWindow(const Confirmation& c, const LogContact& contact) {
  if (!contact.moment) return Verdict::Fails;
  // Subtracts the earlier from the later; the limit is included, so 1800 seconds holds and 1801
  // fails.
  auto within = [&](std::time_t at, std::time_t window) {
    return (at > c.at ? at - c.at : c.at - at) <= window;
  };
  const std::time_t as_if_utc = UtcInstant(*contact.moment);
  if (contact.zone == Zone::Utc)
    return within(as_if_utc, kMatchWindowSeconds) ? Verdict::Holds : Verdict::Fails;
  // A cheap test before the zone conversion: a local time read as UTC may be off by its zone, so
  // up to 86400 + 1800 = 88200 seconds passes.
  if (!within(as_if_utc, kFurthestZone + kMatchWindowSeconds)) return Verdict::Fails;
  const std::vector<std::time_t> instants = LocalInstants(*contact.moment);
  const bool near = std::any_of(instants.begin(), instants.end(),
                                [&](std::time_t at) { return within(at, kMatchWindowSeconds); });
  return near ? Verdict::Holds : Verdict::Fails;
}

}  // namespace

// The order matters: a rule's index is also its place in Candidate::loose, and earlier rules
// narrow the candidates first.
const std::array<MatchRule, 4> kMatchRules = {{
    {"callsign", SameCallsign},
    {"band", SameBand},
    {"mode", SameMode},
    {"time", WithinTheWindow},
}};

// The result points into the argument, which must outlive it.
std::string_view LoggedCall(std::string_view call) { return call.substr(0, kLoggedCallLength); }

LogContact ReadLogContact(const ContactRecord& record, long long number, Zone zone, ModeLookup* modes) {
  LogContact contact;
  contact.record = number;
  contact.call = UpperCase(TrimBlanks(FieldBytes(record, kCallsignField)));
  if (const auto mhz = FrequencyMhz(TrimBlanks(FieldBytes(record, kMhzField)))) {
    contact.band = BandFor(*mhz);
    contact.outside_bands = !contact.band;
  }
  contact.mode_text = UpperCase(TrimBlanks(FieldBytes(record, kModeField)));
  // Read from the untrimmed field: a last byte that is not blank means the text fills the field
  // and may have lost its end.
  const bool may_be_cut = FieldBytes(record, kModeField).back() != ' ';
  contact.mode = modes ? modes->For(contact.mode_text, may_be_cut) : ModeFor(contact.mode_text, may_be_cut);
  const std::string_view time_text = TrimBlanks(FieldBytes(record, kTimeField));
  const auto date = ParseLogDate(FieldBytes(record, kDateField));
  const auto time = ParseLogTime(time_text);
  if (date && time) contact.moment = Moment{*date, *time};
  // Five characters, as in 12:34, count as no seconds; 12:34:56 has eight.
  contact.to_the_second = time_text.size() > 5;
  contact.zone = zone;
  contact.mark = FieldBytes(record, kConfirmedField)[0];
  return contact;
}

MatchResult MatchConfirmation(const Confirmation& confirmation, std::span<const LogContact> contacts) {
  struct Candidate {
    const LogContact* contact;
    std::array<bool, kMatchRules.size()> loose{};
  };
  std::vector<Candidate> candidates;
  for (const LogContact& contact : contacts) {
    Candidate candidate{&contact};
    bool fails = false;
    for (std::size_t i = 0; i < kMatchRules.size() && !fails; ++i) {
      const Verdict verdict = kMatchRules[i].judge(confirmation, contact);
      fails = verdict == Verdict::Fails;
      candidate.loose[i] = verdict == Verdict::HoldsLoosely;
    }
    if (!fails) candidates.push_back(candidate);
  }
  for (std::size_t i = 0; i < kMatchRules.size(); ++i) {
    // Erases only when some candidate holds fully, so a pass never empties the list. A contact put
    // out for its band is gone even if its mode was exact.
    if (std::any_of(candidates.begin(), candidates.end(), [&](const Candidate& c) { return !c.loose[i]; }))
      std::erase_if(candidates, [&](const Candidate& c) { return c.loose[i]; });
  }

  MatchResult result;
  if (candidates.size() > 1) {
    std::vector<Candidate> at_its_time;
    for (const Candidate& c : candidates) {
      if (AtTheSameTime(confirmation, *c.contact)) at_its_time.push_back(c);
    }
    // If none or all share the time, it decides nothing and the candidates stay.
    if (!at_its_time.empty() && at_its_time.size() < candidates.size()) {
      candidates = std::move(at_its_time);
      result.by_exact_time = candidates.size() == 1;
    }
  }
  for (const Candidate& c : candidates) result.records.push_back(c.contact->record);
  if (candidates.size() > 1) result.kind = MatchResult::Ambiguous;
  if (candidates.size() != 1) return result;
  result.kind = MatchResult::Matched;
  result.by_cut_call = confirmation.call.size() > kLoggedCallLength;
  for (std::size_t i = 0; i < kMatchRules.size(); ++i) {
    if (candidates[0].loose[i]) result.loose.push_back(kMatchRules[i].name);
  }
  return result;
}

}  // namespace duv
