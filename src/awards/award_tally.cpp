#include "awards/award_tally.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <thread>

#include "core/text.h"
#include "logstore/owned_fd.h"
#include "station/band_table.h"
#include "station/frequency_text.h"
#include "station/mode_table.h"

namespace duv {
namespace {

// The parts joined; the optimiser warns of overlapping copies in chains of string operator+.
std::string Joined(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text.append(part);
  return text;
}

// A field without the blanks that fill it.
template <std::size_t N>
std::string_view Text(const char (&field)[N]) {
  std::size_t begin = 0, end = N;
  while (begin < end && field[begin] == ' ') ++begin;
  while (end > begin && field[end - 1] == ' ') --end;
  return {field + begin, end - begin};
}

template <std::size_t N>
std::uint64_t Key(const char (&field)[N]) {
  static_assert(N <= 8);
  std::uint64_t key = 0;
  std::memcpy(&key, field, N);
  return key;
}

std::size_t Spread(std::uint64_t key, int bits) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> (64 - bits));
}

// What a frequency text means, looked up once for each text a cache line holds: a log holds few.
struct BandEntry {
  std::uint64_t key = ~std::uint64_t{0};
  std::size_t slot = kNoBand;
  std::string why;
};

BandEntry FindBand(const char (&field)[7]) {
  BandEntry entry;
  entry.key = Key(field);
  const std::string_view text = Text(field);
  if (text.empty()) {
    entry.why = "no MHz";
    return entry;
  }
  const std::optional<double> mhz = FrequencyMhz(text);
  if (!mhz) {
    entry.why = Joined({"MHz \"", text, "\" is not a number"});
    return entry;
  }
  const auto bands = AdifBands();
  for (std::size_t i = 0; i < bands.size(); ++i) {
    if (*mhz >= bands[i].lowest_mhz && *mhz <= bands[i].highest_mhz) {
      entry.slot = i;
      return entry;
    }
  }
  entry.why = Joined({text, " MHz is in no band"});
  return entry;
}

struct ModeEntry {
  std::uint64_t key = ~std::uint64_t{0};
  std::optional<ModeGroup> group;
  std::string name;  // the ADIF MODE, or "?"
  std::string why;
  std::size_t by_mode = 0;  // its place in the part's by_mode
};

ModeEntry FindMode(const char (&field)[4]) {
  ModeEntry entry;
  entry.key = Key(field);
  const std::string_view text = Text(field);
  const bool may_be_cut = field[sizeof field - 1] != ' ';
  const std::optional<AdifMode> mode = text.empty() ? std::nullopt : ModeFor(text, may_be_cut);
  entry.name = mode ? mode->mode : std::string_view("?");
  if (mode)
    entry.group = GroupOfAdifMode(mode->mode);
  else
    entry.why = text.empty() ? "no mode" : Joined({"mode \"", text, "\" is not known"});
  return entry;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The digits of a canonical date and time ("03-05-1994", "09:05:07") read in place; any other
// form through the parsers that read every form the log may hold.
std::optional<long long> WhenKey(const ContactRecord& record) {
  const auto digits = [](const char* at, int n) {
    int value = 0;
    for (int i = 0; i < n; ++i) {
      if (at[i] < '0' || at[i] > '9') return -1;
      value = value * 10 + (at[i] - '0');
    }
    return value;
  };
  const char* d = record.date;
  const char* t = record.time;
  int month = -1, day = -1, year = -1, hour = -1, minute = -1, second = -1;
  if (d[2] == '-' && d[5] == '-' && t[2] == ':' && t[5] == ':') {
    month = digits(d, 2), day = digits(d + 3, 2), year = digits(d + 6, 4);
    hour = digits(t, 2), minute = digits(t + 3, 2), second = digits(t + 6, 2);
  }
  if (month < 0 || day < 0 || year < 0 || hour < 0 || minute < 0 || second < 0) {
    const auto date = ParseLogDate(Text(record.date));
    const auto time = ParseLogTime(Text(record.time));
    if (!date || !time) return std::nullopt;
    month = date->month, day = date->day, year = date->year;
    hour = time->hour, minute = time->minute, second = time->second;
  } else {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < kFirstAdifYear || month < 1 || month > 12 || day < 1 ||
        day > (month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1]) || hour > 23 || minute > 59 ||
        second > 59)
      return std::nullopt;
  }
  return ((((year * 100LL + month) * 100 + day) * 100 + hour) * 100 + minute) * 100 + second;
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

// One part of the log counted; the parts are then added up in order.
struct PartTally {
  AwardTally tally;
  std::optional<long long> first, last;
};

class PartCounter {
 public:
  PartCounter(const CountryTable& countries, const MarkLetters& marks, std::size_t entities)
      : countries_(countries), marks_(marks) {
    part_.tally.entities.resize(entities);
  }

  void Count(const ContactRecord& record, long long number) {
    AwardTally& tally = part_.tally;
    std::vector<std::string> why;
    const bool confirmed = ConfirmsForAwards(record.confirmed[0], marks_);

    BandEntry& band = bands_[Spread(Key(record.mhz), kBandBits)];
    if (band.key != Key(record.mhz)) band = FindBand(record.mhz);
    if (!band.why.empty()) why.push_back(band.why);
    const std::size_t slot = band.slot;

    ModeEntry& mode = modes_[Spread(Key(record.mode), kModeBits)];
    if (mode.key != Key(record.mode)) {
      mode = FindMode(record.mode);
      mode.by_mode = ModePlace(mode.name);
    }
    if (!mode.why.empty()) why.push_back(mode.why);
    ++tally.by_mode[mode.by_mode].second;
    const std::size_t group = mode.group ? static_cast<std::size_t>(*mode.group) : kModeGroups.size();
    ++tally.by_band_and_group[slot][group];

    const std::string_view call = Text(record.callsign);
    if (const auto where = countries_.Lookup(call)) {
      EntityTally& entity = tally.entities[countries_.entity(where->entity).counts_as];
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
      why.push_back(Joined({"grid \"", Text(record.grid),
                            grid.kind == StoredGrid::Kind::FieldOnly ? "\" is a field, not a square"
                                                                     : "\" is not a locator"}));
    }

    if (const auto when = WhenKey(record)) {
      if (!part_.first || *when < *part_.first) part_.first = when;
      if (!part_.last || *when > *part_.last) part_.last = when;
    }
    ++tally.contacts;
    if (!why.empty()) tally.uncounted.push_back({number, std::string(call), std::move(why)});
  }

  // Asks for the square of a contact still to come: on a log worked all over the world the squares
  // lie all over their table, and the wait for each would otherwise be most of a contact's time.
  void Prefetch(const ContactRecord& record) const {
    const StoredGrid grid = ReadStoredGrid(std::string_view(record.grid, sizeof record.grid));
    if (grid.kind == StoredGrid::Kind::Square) __builtin_prefetch(&part_.tally.squares[grid.square.index], 1);
  }

  PartTally& part() { return part_; }

 private:
  static constexpr int kBandBits = 9, kModeBits = 6;

  std::size_t ModePlace(const std::string& name) {
    auto& modes = part_.tally.by_mode;
    std::size_t i = 0;
    while (i < modes.size() && modes[i].first != name) ++i;
    if (i == modes.size()) modes.emplace_back(name, 0);
    return i;
  }

  const CountryTable& countries_;
  const MarkLetters& marks_;
  PartTally part_;
  std::vector<BandEntry> bands_ = std::vector<BandEntry>(std::size_t{1} << kBandBits);
  std::vector<ModeEntry> modes_ = std::vector<ModeEntry>(std::size_t{1} << kModeBits);
};

void AddUp(PartTally& into, PartTally&& part) {
  AwardTally& a = into.tally;
  AwardTally& b = part.tally;
  a.contacts += b.contacts;
  for (std::size_t i = 0; i < a.entities.size(); ++i) {
    EntityTally& x = a.entities[i];
    const EntityTally& y = b.entities[i];
    x.contacts += y.contacts;
    x.worked = x.worked || y.worked;
    x.confirmed = x.confirmed || y.confirmed;
    x.bands.worked |= y.bands.worked;
    x.bands.confirmed |= y.bands.confirmed;
    x.groups_worked |= y.groups_worked;
    x.groups_confirmed |= y.groups_confirmed;
  }
  for (std::size_t i = 0; i < kGridSquares; ++i) {
    a.squares[i].worked |= b.squares[i].worked;
    a.squares[i].confirmed |= b.squares[i].confirmed;
  }
  for (std::size_t s = 0; s < kBandSlots; ++s)
    for (std::size_t g = 0; g < a.by_band_and_group[s].size(); ++g)
      a.by_band_and_group[s][g] += b.by_band_and_group[s][g];
  for (auto& mode : b.by_mode) {
    auto it = std::find_if(a.by_mode.begin(), a.by_mode.end(),
                           [&](const auto& m) { return m.first == mode.first; });
    if (it == a.by_mode.end())
      a.by_mode.push_back(std::move(mode));
    else
      it->second += mode.second;
  }
  std::move(b.uncounted.begin(), b.uncounted.end(), std::back_inserter(a.uncounted));
  if (part.first && (!into.first || *part.first < *into.first)) into.first = part.first;
  if (part.last && (!into.last || *part.last > *into.last)) into.last = part.last;
}

// Parts of at least this many contacts are worth a thread of their own.
constexpr std::size_t kContactsAPart = 1 << 16;
constexpr std::size_t kMostParts = 16;
// How many contacts ahead a part asks for the square it will mark.
constexpr std::size_t kPrefetchAhead = 8;
// A part reads the file this many records at a time.
constexpr std::size_t kRecordsARead = 2048;

std::size_t PartsFor(std::size_t records) {
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  return std::clamp(records / kContactsAPart, std::size_t{1}, std::min(cores, kMostParts));
}

// Runs `count_part(p, counter)` for each part, side by side, and adds the parts up in order.
template <typename CountPart>
AwardTally TallyInParts(std::size_t parts, const CountryTable& countries, const MarkLetters& marks,
                        CountPart count_part) {
  // The first part is counted on this thread, the others each on one of its own.
  PartCounter first(countries, marks, countries.entities().size());
  std::vector<PartCounter> others;
  others.reserve(parts - 1);
  for (std::size_t p = 1; p < parts; ++p) others.emplace_back(countries, marks, countries.entities().size());
  {
    std::vector<std::jthread> threads;
    for (std::size_t p = 1; p < parts; ++p) threads.emplace_back([&, p] { count_part(p, others[p - 1]); });
    count_part(0, first);
  }
  PartTally whole = std::move(first.part());
  for (PartCounter& other : others) AddUp(whole, std::move(other.part()));
  if (whole.first) whole.tally.first = MomentOf(*whole.first);
  if (whole.last) whole.tally.last = MomentOf(*whole.last);
  return std::move(whole.tally);
}

std::runtime_error ReadFailure(const std::string& path, int error) {
  return std::runtime_error("cannot read the log " + path + ": " + std::strerror(error));
}

}  // namespace

AwardTally TallyAwards(std::span<const ContactRecord> records, const CountryTable& countries,
                       const MarkLetters& marks) {
  const std::size_t parts = PartsFor(records.size());
  return TallyInParts(parts, countries, marks, [&](std::size_t p, PartCounter& counter) {
    const std::size_t begin = records.size() * p / parts, end = records.size() * (p + 1) / parts;
    for (std::size_t i = begin; i < end; ++i) {
      if (i + kPrefetchAhead < end) counter.Prefetch(records[i + kPrefetchAhead]);
      counter.Count(records[i], static_cast<long long>(i) + 1);
    }
  });
}

LogTally TallyLogFile(const std::string& path, const CountryTable& countries, const MarkLetters& marks,
                      FileApi& files) {
  const OwnedFd fd = OwnedFd::Open(files, path.c_str(), O_RDONLY);
  if (!fd.IsOpen()) throw ReadFailure(path, errno);
  const off_t size = files.Size(fd.get());
  if (size < 0) throw ReadFailure(path, errno);
  const std::size_t records = static_cast<std::size_t>(size) / kRecordSize;
  LogTally out;
  out.stray_bytes = static_cast<std::size_t>(size) % kRecordSize;
  const std::size_t parts = PartsFor(records);
  std::vector<int> errors(parts, 0);
  out.tally = TallyInParts(parts, countries, marks, [&](std::size_t p, PartCounter& counter) {
    std::vector<ContactRecord> block(kRecordsARead);
    const std::size_t end = records * (p + 1) / parts;
    for (std::size_t at = records * p / parts; at < end;) {
      const std::size_t wanted = std::min(kRecordsARead, end - at);
      const Transfer read =
          fd.ReadFullyAt(block.data(), wanted * kRecordSize, static_cast<off_t>(at * kRecordSize));
      if (read.error != 0) {
        errors[p] = read.error;
        return;
      }
      const std::size_t got = read.bytes / kRecordSize;
      for (std::size_t i = 0; i < got; ++i) {
        if (i + kPrefetchAhead < got) counter.Prefetch(block[i + kPrefetchAhead]);
        counter.Count(block[i], static_cast<long long>(at + i) + 1);
      }
      if (got < wanted) return;  // shortened meanwhile: the records up to where it ends now
      at += got;
    }
  });
  for (int error : errors)
    if (error != 0) throw ReadFailure(path, error);
  return out;
}

}  // namespace duv
