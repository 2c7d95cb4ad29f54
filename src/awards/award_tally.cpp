#include "awards/award_tally.h"

#include <cstring>
#include <unordered_map>

#include "adif/band_table.h"
#include "adif/contact_export.h"
#include "adif/mode_table.h"
#include "core/text.h"

namespace duv {
namespace {

std::uint64_t Key(const char* bytes, std::size_t size) {
  std::uint64_t key = 0;
  std::memcpy(&key, bytes, std::min(size, sizeof key));
  return key;
}

// The band slot of each frequency text met, looked up once: a log holds few distinct texts.
class BandCache {
 public:
  // Nothing when the text is empty; kNoBand with `why` set when it is no band's frequency.
  std::size_t Slot(const char (&mhz)[7], std::string& why) {
    const std::uint64_t key = Key(mhz, sizeof mhz);
    auto [it, added] = slots_.try_emplace(key, Entry{});
    if (added) it->second = Find(std::string_view(mhz, sizeof mhz));
    why = it->second.why;
    return it->second.slot;
  }

 private:
  struct Entry {
    std::size_t slot = kNoBand;
    std::string why;
  };
  static Entry Find(std::string_view field) {
    const std::string_view text = TrimBlanks(field);
    if (text.empty()) return {kNoBand, "no MHz"};
    const std::optional<double> mhz = FrequencyMhz(text);
    if (!mhz) return {kNoBand, "MHz \"" + std::string(text) + "\" is not a number"};
    const auto bands = AdifBands();
    for (std::size_t i = 0; i < bands.size(); ++i) {
      if (*mhz >= bands[i].lowest_mhz && *mhz <= bands[i].highest_mhz) return {i, ""};
    }
    return {kNoBand, std::string(text) + " MHz is in no band"};
  }
  std::unordered_map<std::uint64_t, Entry> slots_;
};

// The ADIF mode of each mode text met, and its group.
class ModeCache {
 public:
  struct Mode {
    std::optional<ModeGroup> group;
    std::size_t by_mode = 0;  // index into AwardTally::by_mode
    std::string why;
  };
  const Mode& Of(const char (&field)[4], AwardTally& tally) {
    const std::uint64_t key = Key(field, sizeof field);
    auto [it, added] = modes_.try_emplace(key, Mode{});
    if (!added) return it->second;
    const std::string_view text = TrimBlanks(std::string_view(field, sizeof field));
    const bool may_be_cut = field[sizeof field - 1] != ' ';
    const std::optional<AdifMode> mode = text.empty() ? std::nullopt : ModeFor(text, may_be_cut);
    std::string name = mode ? std::string(mode->mode) : "";
    if (mode) {
      it->second.group = GroupOfAdifMode(mode->mode);
    } else {
      it->second.why = text.empty() ? "no mode" : "mode \"" + std::string(text) + "\" is not known";
      name = "?";
    }
    std::size_t i = 0;
    while (i < tally.by_mode.size() && tally.by_mode[i].first != name) ++i;
    if (i == tally.by_mode.size()) tally.by_mode.emplace_back(name, 0);
    it->second.by_mode = i;
    return it->second;
  }

 private:
  std::unordered_map<std::uint64_t, Mode> modes_;
};

// A date and time as one number that sorts as they do, with no zone applied.
std::optional<long long> WhenKey(const ContactRecord& record) {
  const auto date = ParseLogDate(TrimBlanks(std::string_view(record.date, sizeof record.date)));
  const auto time = ParseLogTime(TrimBlanks(std::string_view(record.time, sizeof record.time)));
  if (!date || !time) return std::nullopt;
  return ((((date->year * 100LL + date->month) * 100 + date->day) * 100 + time->hour) * 100 + time->minute) *
             100 +
         time->second;
}

Moment MomentOf(long long key) {
  Moment m;
  m.time.second = static_cast<int>(key % 100);
  m.time.minute = static_cast<int>(key / 100 % 100);
  m.time.hour = static_cast<int>(key / 10000 % 100);
  m.date.day = static_cast<int>(key / 1000000 % 100);
  m.date.month = static_cast<int>(key / 100000000 % 100);
  m.date.year = static_cast<int>(key / 10000000000);
  return m;
}

std::uint64_t Bit(std::size_t slot) { return std::uint64_t{1} << slot; }

}  // namespace

AwardTally TallyAwards(std::span<const ContactRecord> records, const CountryTable& countries,
                       const ConfirmationMarks& marks) {
  AwardTally tally;
  tally.entities.resize(countries.entities().size());
  BandCache bands;
  ModeCache modes;
  std::optional<long long> first, last;
  std::string band_why;
  long long number = 0;
  for (const ContactRecord& record : records) {
    ++number;
    std::vector<std::string> why;
    const bool confirmed = marks.ConfirmsForAwards(record.confirmed[0]);

    const std::size_t slot = bands.Slot(record.mhz, band_why);
    if (!band_why.empty()) why.push_back(band_why);
    const ModeCache::Mode& mode = modes.Of(record.mode, tally);
    if (!mode.why.empty()) why.push_back(mode.why);
    ++tally.by_mode[mode.by_mode].second;
    const std::size_t group = mode.group ? static_cast<std::size_t>(*mode.group) : kModeGroups.size();
    ++tally.by_band_and_group[slot][group];

    const std::string_view call = TrimBlanks(std::string_view(record.callsign, sizeof record.callsign));
    if (const auto where = countries.Lookup(call)) {
      EntityTally& entity = tally.entities[countries.entity(where->entity).counts_as];
      ++entity.contacts;
      entity.worked = true;
      entity.confirmed = entity.confirmed || confirmed;
      entity.bands.worked |= Bit(slot);
      if (confirmed) entity.bands.confirmed |= Bit(slot);
      if (mode.group) {
        entity.groups_worked |= static_cast<std::uint8_t>(1u << group);
        if (confirmed) entity.groups_confirmed |= static_cast<std::uint8_t>(1u << group);
      }
    } else {
      why.push_back(call.empty() ? "no callsign" : "no country for the callsign");
    }

    const StoredGrid grid = ReadStoredGrid(std::string_view(record.grid, sizeof record.grid));
    if (grid.kind == StoredGrid::Kind::Square) {
      BandBits& square = tally.squares[grid.square.index];
      square.worked |= Bit(slot);
      if (confirmed) square.confirmed |= Bit(slot);
    } else if (grid.kind != StoredGrid::Kind::Empty) {
      const std::string text(TrimBlanks(std::string_view(record.grid, sizeof record.grid)));
      why.push_back(grid.kind == StoredGrid::Kind::FieldOnly ? "grid \"" + text + "\" is a field, not a square"
                                                             : "grid \"" + text + "\" is not a locator");
    }

    if (const auto when = WhenKey(record)) {
      if (!first || *when < *first) first = when;
      if (!last || *when > *last) last = when;
    }
    if (!why.empty()) tally.uncounted.push_back({number, std::string(call), std::move(why)});
  }
  tally.contacts = number;
  if (first) tally.first = MomentOf(*first);
  if (last) tally.last = MomentOf(*last);
  return tally;
}

}  // namespace duv
