// What the log knows of a station as its callsign is typed into the new-contact form: its country,
// how often and when it was worked, on which bands, how many of its contacts are confirmed, and,
// once the MHz and the mode are known, whether this contact is a new band or a new mode for the
// country (by mode group, as the awards count) or a duplicate of one already logged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "country/country_table.h"
#include "logstore/contact_record.h"
#include "settings/mark_letters.h"
#include "settings/worked_before_settings.h"

namespace duv {

class LogStore;

// The station's terms the line counts by, as the awards count them.
struct StationTerms {
  std::optional<std::size_t> (*band_slot)(std::string_view mhz_text);  // the band table's index
  std::string_view (*band_name)(std::size_t slot);                     // "20m"
  std::optional<int> (*mode_group)(std::string_view mode_text, bool may_be_cut);
};

// Everything the line needs for the whole run, made once at start: the country file is read then
// and never again.
struct WorkedBefore {
  WorkedBeforeSettings settings;
  const CountryTable& countries;
  MarkLetters marks;
  StationTerms terms;
};

// The station a call is worked as under `worked-before-calls = base`: its longest part between
// slashes (K1ABC/P, W2/K1ABC and K1ABC/QRP are K1ABC); the first of two of one length.
std::string_view BaseCall(std::string_view call);

inline constexpr std::size_t kMostBands = 64;
inline constexpr std::size_t kGroups = 3;

struct StationHistory {
  std::optional<CallLocation> where;  // the country of the call as typed
  long long contacts = 0;
  long long confirmed = 0;
  ContactRecord last{};     // the station's contact the log holds last
  std::uint64_t bands = 0;  // one bit per band slot
  // Per band, the groups the station was worked in, and the mode of the last such contact.
  std::array<std::uint8_t, kMostBands> groups_on_band{};
  std::array<std::array<char, 4>, kMostBands * kGroups> mode_on{};
  bool country_worked = false;
  std::uint64_t country_bands = 0;
  std::uint8_t country_groups = 0;
};

// One pass over the whole log, a run of records at a time.
StationHistory ScanForStation(LogStore& log, const WorkedBefore& setup, std::string_view typed_call);

// The band and the mode group of the contact being entered, from the form's answers.
struct ThisContact {
  std::optional<std::size_t> band;
  std::optional<int> group;
};
ThisContact ContactOf(const WorkedBefore& setup, std::string_view mhz_answer, std::string_view mode_answer);

struct LineVerdict {
  bool dupe = false, new_band = false, new_mode = false;
  std::size_t dupe_slot = 0;  // the band and group of the contact it repeats
  int dupe_group = 0;
};
LineVerdict VerdictFor(const StationHistory& history, const ThisContact& now);

// The line, at most `width` characters: the country, the station's history or that it is new (and
// its country too), then, when `now` is given, NEW BAND, NEW MODE or DUPE and what it repeats.
std::string WorkedBeforeLine(const WorkedBefore& setup, const StationHistory& history, const ThisContact* now,
                             std::size_t width);

}  // namespace duv
