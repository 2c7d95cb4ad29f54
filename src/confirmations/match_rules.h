// When a confirmation is of a contact in the log: the rules, one table, each judging one side of the
// pair, and the one way the verdicts are combined into a match, an ambiguity or nothing.
//
//   callsign  the same, in upper case, exactly (W1AW/P is another callsign); a confirmation's call
//             longer than the log's 10 places also holds to a contact holding its first 10
//   band      the contact's MHz through the band table against the confirmation's BAND (or FREQ);
//             a contact with no MHz holds loosely, one whose MHz lies outside every band fails
//   mode      the same mode, or loosely the same group (CW, PHONE, IMAGE, DATA, as LoTW groups them;
//             APP_LoTW_MODEGROUP when the confirmation gives it)
//   time      the log's date and time in UTC (both readings of a local time the clocks passed twice)
//             within 30 minutes of the confirmation's, either way
//
// A contact that holds to every rule is a candidate. Then, rule by rule in the table's order, the
// candidates that hold to it fully put out those that hold only loosely: a contact whose band is known
// puts out one with no MHz, an exact mode puts out a group. Of several left, one whose time is the
// confirmation's exactly (to the second, or to the minute where either side has no seconds) is the
// match: a LoTW report's records are the station's own upload, its times the logged ones. Exactly one
// left is the match. A confirmation that gives no band matches nothing.
#pragma once

#include <array>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "confirmations/confirmation_file.h"
#include "logstore/contact_record.h"
#include "station/contact_time.h"
#include "station/mode_table.h"

namespace duv {

// A contact of the log as the rules read it.
struct LogContact {
  long long record = 0;                  // its number in the log
  std::string call;                      // upper case, no blanks around it
  std::optional<std::string_view> band;  // nothing: no MHz, or none the band table holds
  bool outside_bands = false;            // an MHz that no band holds
  std::string mode_text;                 // as stored, upper case, no blanks around it
  std::optional<AdifMode> mode;          // nothing when the mode table does not know it
  std::optional<Moment> moment;          // the date and time as the log holds them; nothing when unreadable
  bool to_the_second = true;             // the time gave seconds
  Zone zone = Zone::Utc;                 // the zone they are in
  char mark = ' ';                       // the mark byte as stored
};

// With `modes`, each distinct mode text is looked up in the mode table once.
LogContact ReadLogContact(const ContactRecord& record, long long number, Zone zone,
                          ModeLookup* modes = nullptr);

// The log's callsign field holds 10 characters.
inline constexpr std::size_t kLoggedCallLength = 10;
// The callsign a contact of the log would hold for the confirmation's.
std::string_view LoggedCall(std::string_view call);

// The longest a log's clock and the other station's may disagree.
inline constexpr std::time_t kMatchWindowSeconds = std::time_t{30} * 60;

enum class Verdict { Fails, Holds, HoldsLoosely };

struct MatchRule {
  std::string_view name;
  Verdict (*judge)(const Confirmation&, const LogContact&);
};

extern const std::array<MatchRule, 4> kMatchRules;

struct MatchResult {
  enum Kind { Unmatched, Matched, Ambiguous } kind = Unmatched;
  std::vector<long long> records;       // the match, or the candidates left
  std::vector<std::string_view> loose;  // the rules the match holds to only loosely
  bool by_exact_time = false;           // chosen among several by its time
  bool by_cut_call = false;             // to a contact holding the call's first 10 characters
};

MatchResult MatchConfirmation(const Confirmation& confirmation, std::span<const LogContact> contacts);

}  // namespace duv
