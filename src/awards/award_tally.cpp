#include "awards/award_tally.h"

#include <fcntl.h>
#include <sched.h>

#include <algorithm>
#include <barrier>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <optional>
#include <thread>
#include <utility>

#include "core/fatal_error.h"
#include "core/text.h"
#include "logstore/owned_fd.h"
#include "logstore/page_aligned.h"
#include "logstore/shared_log.h"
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

// Key(record.mhz) and Key(record.mode) read in one load each: the field copied byte by byte into a
// word on the stack and read back as one would wait on the processor's store buffer every contact.
std::uint64_t MhzKey(const ContactRecord& record) {
  static_assert(offsetof(ContactRecord, mhz) + 8 <= sizeof(ContactRecord));
  std::uint64_t word = 0;
  std::memcpy(&word, reinterpret_cast<const char*>(&record) + offsetof(ContactRecord, mhz), sizeof word);
  return word & ((std::uint64_t{1} << (8 * sizeof record.mhz)) - 1);
}

std::uint64_t ModeKey(const ContactRecord& record) {
  static_assert(sizeof record.mode == sizeof(std::uint32_t));
  std::uint32_t word = 0;
  std::memcpy(&word, record.mode, sizeof word);
  return word;
}

std::size_t Spread(std::uint64_t key, int bits) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> (64 - bits));
}

// What a frequency text means, looked up once for each text a cache line holds: a log holds few.
struct BandEntry {
  std::uint64_t key = ~std::uint64_t{0};
  std::size_t slot = kNoBand;
  std::string why;
  std::uint32_t square_bit = 0;  // the band's bit among the part's first few, for the squares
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
    entry.why = Joined({"MHz \"", Shown(text), "\" is not a number"});
    return entry;
  }
  const auto bands = AdifBands();
  for (std::size_t i = 0; i < bands.size(); ++i) {
    if (*mhz >= bands[i].lowest_mhz && *mhz <= bands[i].highest_mhz) {
      entry.slot = i;
      return entry;
    }
  }
  entry.why = Joined({Shown(text), " MHz is in no band"});
  return entry;
}

struct ModeEntry {
  std::uint64_t key = ~std::uint64_t{0};
  std::optional<ModeGroup> group;
  std::string name;  // the ADIF MODE, or "?"
  std::string why;
  std::size_t by_mode = 0;  // its place in the part's by_mode
  std::size_t column = 0;   // in by_band_and_group
  std::uint8_t group_bit = 0;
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
    entry.why = text.empty() ? "no mode" : Joined({"mode \"", Shown(text), "\" is not known"});
  return entry;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The date of a contact in the canonical form ("03-05-1994") as a number that orders as the dates
// do: its eight digits' bytes, the year's first, in one word; 0 for any other form. Read without a
// branch, and not checked for a real date.
std::uint64_t CanonicalDate(const ContactRecord& record) {
  const char* d = record.date;
  std::uint32_t year = 0;
  std::uint16_t month = 0, day = 0;
  std::memcpy(&year, d + 6, sizeof year);
  std::memcpy(&month, d, sizeof month);
  std::memcpy(&day, d + 3, sizeof day);
  const std::uint64_t digits = std::uint64_t{__builtin_bswap32(year)} << 32 |
                               std::uint64_t{__builtin_bswap16(month)} << 16 | __builtin_bswap16(day);
  constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0u;
  const bool all_digits =
      ((digits & kHigh) | (((digits + 0x0606060606060606u) & kHigh) >> 4)) == 0x3333333333333333u;
  return all_digits && d[2] == '-' && d[5] == '-' ? digits : 0;
}

// The same number for the date of a key WhenKey gives.
std::uint64_t DateDigits(long long key) {
  long long date = key / 1000000;  // yyyymmdd
  std::uint64_t digits = 0;
  for (int i = 0; i < 8; ++i, date /= 10) digits |= std::uint64_t('0' + date % 10) << (8 * i);
  return digits;
}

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

// The entity each distinct callsign counts for, found in the country file once: a station works
// the same calls again and again, and the lookup (the exact calls, then the longest prefix) costs
// more than all the rest of a contact's count. Keyed by the field's ten bytes as they lie.
class CallsignEntities {
 public:
  static constexpr std::int32_t kNoCallsign = -1, kNoCountry = -2;

  explicit CallsignEntities(const CountryTable& countries) : countries_(countries) {
    for (const CountryEntity& entity : countries.entities())
      counts_as_.push_back(static_cast<std::int32_t>(entity.counts_as));
  }

  // The index of the entity that counts for DXCC, or kNoCallsign, or kNoCountry. Most calls are
  // told by their first two characters without a lookup; the others are kept once found.
  std::int32_t Of(const char (&field)[10]) {
    const std::int32_t in_field = countries_.QuickEntityInField(field);
    if (in_field >= 0) [[likely]]
      return counts_as_[static_cast<std::size_t>(in_field)];
    if (in_field == CountryTable::kNoEntity) return kNoCountry;
    return Slowly(field);
  }

 private:
  static constexpr std::int32_t kUnused = -3;

  // Through the cache of the calls looked up: a call the field's first characters do not decide.
  std::int32_t Slowly(const char (&field)[10]) {
    const std::string_view call = Text(field);
    if (call.empty()) return kNoCallsign;
    if (IsPlain(call)) {
      const std::int32_t quick = countries_.QuickEntity(call);
      if (quick >= 0) return counts_as_[static_cast<std::size_t>(quick)];
      if (quick == CountryTable::kNoEntity) return kNoCountry;
    }
    const auto [head, tail] = KeyOf(field);
    Slot& slot = slots_[Place(head, tail)];
    if (slot.entity == kUnused || slot.head != head || slot.tail != tail) slot = {head, tail, Find(call)};
    return slot.entity;
  }

  static std::pair<std::uint64_t, std::uint16_t> KeyOf(const char (&field)[10]) {
    std::uint64_t head = 0;
    std::uint16_t tail = 0;
    std::memcpy(&head, field, sizeof head);
    std::memcpy(&tail, field + sizeof head, sizeof tail);
    return {head, tail};
  }
  struct Slot {
    std::uint64_t head = 0;
    std::uint16_t tail = 0;
    std::int32_t entity = kUnused;
  };

  std::size_t Place(std::uint64_t head, std::uint16_t tail) const {
    const std::uint64_t mixed = (head ^ (std::uint64_t{tail} * 0xC2B2AE3D27D4EB4Fu)) * 0x9E3779B97F4A7C15u;
    return static_cast<std::size_t>(mixed >> (64 - bits_));
  }

  // Upper-case letters and digits only, as the quick answer needs them.
  static bool IsPlain(std::string_view call) {
    for (char c : call)
      if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
  }

  std::int32_t Find(std::string_view call) const {
    const auto where = countries_.Lookup(call);
    if (!where) return kNoCountry;
    return static_cast<std::int32_t>(countries_.entity(where->entity).counts_as);
  }

  const CountryTable& countries_;
  std::vector<std::int32_t> counts_as_;  // of each entity, by its index
  static constexpr int bits_ = 14;
  std::vector<Slot> slots_ = std::vector<Slot>(std::size_t{1} << bits_);
};

// The square of a grid held as the logbook writes it, two capitals, two digits and a blank, read in
// place; -1 for any other form, which ReadStoredGrid reads.
int PlainSquare(const char (&grid)[5]) {
  const auto at = [&](int i, char from) {
    return static_cast<unsigned>(static_cast<unsigned char>(grid[i]) - from);
  };
  const unsigned lon = at(0, 'A'), lat = at(1, 'A'), lon_square = at(2, '0'), lat_square = at(3, '0');
  if (lon >= 18 || lat >= 18 || lon_square >= 10 || lat_square >= 10 || grid[4] != ' ') return -1;
  return static_cast<int>(((lon * 18 + lat) * 10 + lon_square) * 10 + lat_square);
}

class PartCounter {
 public:
  PartCounter(const CountryTable& countries, const MarkLetters& marks, std::size_t entities)
      : calls_(countries) {
    part_.tally.entities.resize(entities);
    for (std::size_t c = 0; c < marks_.size(); ++c) {
      marks_[c] = static_cast<std::uint8_t>((ConfirmsForAwards(static_cast<char>(c), marks) ? kConfirms : 0) |
                                            (WaitsForConfirmation(static_cast<char>(c), marks) ? kWaits : 0));
    }
  }

  // Lean where every contact passes (each distinct frequency text, mode and callsign worked out
  // once, the grid and the date read in place, a few loads and increments into small tables and
  // few branches that depend on the contact); the reasons a contact is not counted everywhere are
  // written only for those few.
  // A run of contacts, the first numbered `number`, in two passes: first each one's entity and
  // square, each independent of the others, so that the processor works on many side by side; then
  // the counts, asking a few contacts ahead for the squares they will mark.
  void CountRun(std::span<const ContactRecord> records, long long number) {
    for (std::size_t i = 0; i < records.size(); ++i) {
      entities_[i % kRun] = calls_.Of(records[i].callsign);
      squares_[i % kRun] = PlainSquare(records[i].grid);
      if (i % kRun != kRun - 1 && i + 1 != records.size()) continue;
      const std::size_t begin = i - i % kRun, end = i + 1;
      for (std::size_t j = begin; j < end; ++j) {
        if (j + kPrefetchAhead < end && squares_[(j + kPrefetchAhead) % kRun] >= 0)
          __builtin_prefetch(
              &narrow_squares_[static_cast<std::size_t>(squares_[(j + kPrefetchAhead) % kRun])], 1);
        Count(records[j], number + static_cast<long long>(j), entities_[j % kRun], squares_[j % kRun]);
      }
    }
  }

  // The part counted: its squares spread to every band.
  void Finish() { SpreadSquares(); }
  PartTally& part() { return part_; }

 private:
  static constexpr std::size_t kRun = 256, kPrefetchAhead = 8;
  std::array<std::int32_t, kRun> entities_{}, squares_{};

  void Count(const ContactRecord& record, long long number, std::int32_t counts_as, int square) {
    AwardTally& tally = part_.tally;
    const std::uint8_t mark = marks_[static_cast<unsigned char>(record.confirmed[0])];
    const bool confirmed = (mark & kConfirms) != 0;
    const std::uint64_t if_confirmed = confirmed ? ~std::uint64_t{0} : 0;

    const std::uint64_t mhz_key = MhzKey(record);
    BandEntry& band = bands_[Spread(mhz_key, kBandBits)];
    if (band.key != mhz_key) [[unlikely]] {
      band = FindBand(record.mhz);
      band.square_bit = SquareBit(band.slot);
    }
    const std::size_t slot = band.slot;
    const std::uint64_t bit = Bit(slot);

    const std::uint64_t mode_key = ModeKey(record);
    ModeEntry& mode = modes_[Spread(mode_key, kModeBits)];
    if (mode.key != mode_key) [[unlikely]] {
      mode = FindMode(record.mode);
      mode.by_mode = ModePlace(mode.name);
      mode.column = mode.group ? static_cast<std::size_t>(*mode.group) : kModeGroups.size();
      mode.group_bit = mode.group ? static_cast<std::uint8_t>(1u << mode.column) : 0;
    }
    ++tally.by_mode[mode.by_mode].second;
    ++tally.by_band_and_group[slot][mode.column];
    tally.waiting[slot] += (mark & kWaits) != 0 ? 1 : 0;

    if (counts_as >= 0) [[likely]] {
      EntityTally& entity = tally.entities[static_cast<std::size_t>(counts_as)];
      ++entity.contacts;
      entity.worked = true;
      entity.confirmed = entity.confirmed || confirmed;
      entity.bands.worked |= bit;
      entity.bands.confirmed |= bit & if_confirmed;
      entity.groups_worked |= mode.group_bit;
      entity.groups_confirmed |= static_cast<std::uint8_t>(mode.group_bit & if_confirmed);
    }

    bool grid_counts = true;
    if (square >= 0 && band.square_bit != 0) [[likely]] {
      narrow_squares_[static_cast<std::size_t>(square)] |=
          band.square_bit | ((band.square_bit << kBandsNarrow) & static_cast<std::uint32_t>(if_confirmed));
    } else if (square >= 0) {
      BandBits& marked = tally.squares[static_cast<std::size_t>(square)];
      marked.worked |= bit;
      marked.confirmed |= bit & if_confirmed;
    } else {
      grid_counts = CountOddGrid(record, bit, confirmed);
    }

    Note(record);
    ++tally.contacts;

    if (band.why.empty() && mode.why.empty() && counts_as >= 0 && grid_counts) [[likely]]
      return;
    std::vector<std::string> why;
    if (!band.why.empty()) why.push_back(band.why);
    if (!mode.why.empty()) why.push_back(mode.why);
    if (counts_as < 0)
      why.emplace_back(counts_as == CallsignEntities::kNoCallsign ? "no callsign"
                                                                  : "no country for the callsign");
    if (!grid_counts) {
      const StoredGrid grid = ReadStoredGrid(std::string_view(record.grid, sizeof record.grid));
      why.push_back(Joined({"grid \"", Shown(Text(record.grid)),
                            grid.kind == StoredGrid::Kind::FieldOnly ? "\" is a field, not a square"
                                                                     : "\" is not a locator"}));
    }
    tally.uncounted.push_back({number, Shown(Text(record.callsign)), std::move(why)});
  }

  static constexpr int kBandBits = 9, kModeBits = 6;
  static constexpr std::uint8_t kConfirms = 1, kWaits = 2;

  // A grid in any other form than the logbook writes: its square marked when it names one. Whether
  // it counts: a square, or no grid at all.
  bool CountOddGrid(const ContactRecord& record, std::uint64_t bit, bool confirmed) {
    const StoredGrid grid = ReadStoredGrid(std::string_view(record.grid, sizeof record.grid));
    if (grid.kind == StoredGrid::Kind::Square) {
      BandBits& square = part_.tally.squares[grid.square.index];
      square.worked |= bit;
      if (confirmed) square.confirmed |= bit;
    }
    return grid.kind == StoredGrid::Kind::Square || grid.kind == StoredGrid::Kind::Empty;
  }

  // The first and the last contact. A date in the canonical form after the first's and before the
  // last's changes neither, whether it is a real date or not (or its time one): the bytes of its
  // digits are compared, and only a contact on or outside them, or in another form, is read whole.
  void Note(const ContactRecord& record) {
    const std::uint64_t date = CanonicalDate(record);
    if (date > first_date_ && date < last_date_) [[likely]]
      return;
    if (const auto when = WhenKey(record)) {
      if (!part_.first || *when < *part_.first) part_.first = when;
      if (!part_.last || *when > *part_.last) part_.last = when;
      first_date_ = DateDigits(*part_.first);
      last_date_ = DateDigits(*part_.last);
    }
  }
  // Of the first and the last contact so far, as CanonicalDate gives them: none between them yet.
  std::uint64_t first_date_ = ~std::uint64_t{0}, last_date_ = 0;

  std::size_t ModePlace(const std::string& name) {
    auto& modes = part_.tally.by_mode;
    std::size_t i = 0;
    while (i < modes.size() && modes[i].first != name) ++i;
    if (i == modes.size()) modes.emplace_back(name, 0);
    return i;
  }

  // The squares, for the first kBandsNarrow bands the part meets, as a word each: worked in the low
  // half, confirmed in the high, a quarter of the memory of a BandBits and so nearer the processor.
  // A band past them is marked in the tally's own squares.
  static constexpr int kBandsNarrow = 16;
  std::vector<std::uint32_t> narrow_squares_ = std::vector<std::uint32_t>(kGridSquares);
  std::array<int, kBandSlots> narrow_band_ = MakeNoNarrowBands();
  std::array<std::size_t, kBandsNarrow> narrow_slot_{};
  int narrow_bands_ = 0;
  static std::array<int, kBandSlots> MakeNoNarrowBands() {
    std::array<int, kBandSlots> none{};
    none.fill(-1);
    return none;
  }
  std::uint32_t SquareBit(std::size_t slot) {
    if (narrow_band_[slot] < 0 && narrow_bands_ < kBandsNarrow) {
      narrow_slot_[static_cast<std::size_t>(narrow_bands_)] = slot;
      narrow_band_[slot] = narrow_bands_++;
    }
    return narrow_band_[slot] < 0 ? 0 : std::uint32_t{1} << narrow_band_[slot];
  }
  void SpreadSquares() {
    for (std::size_t i = 0; i < kGridSquares; ++i) {
      const std::uint32_t narrow = std::exchange(narrow_squares_[i], 0);
      if (narrow == 0) continue;
      BandBits& square = part_.tally.squares[i];
      for (int b = 0; b < narrow_bands_; ++b) {
        const std::uint64_t bit = Bit(narrow_slot_[static_cast<std::size_t>(b)]);
        if (((narrow >> b) & 1) != 0) square.worked |= bit;
        if (((narrow >> (b + kBandsNarrow)) & 1) != 0) square.confirmed |= bit;
      }
    }
  }

  CallsignEntities calls_;
  std::array<std::uint8_t, 256> marks_{};  // kConfirms, kWaits
  PartTally part_;
  std::vector<BandEntry> bands_ = std::vector<BandEntry>(std::size_t{1} << kBandBits);
  std::vector<ModeEntry> modes_ = std::vector<ModeEntry>(std::size_t{1} << kModeBits);
};

// All but the squares, which the parts add up side by side.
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
  for (std::size_t s = 0; s < kBandSlots; ++s)
    for (std::size_t g = 0; g < a.by_band_and_group[s].size(); ++g)
      a.by_band_and_group[s][g] += b.by_band_and_group[s][g];
  for (std::size_t s = 0; s < kBandSlots; ++s) a.waiting[s] += b.waiting[s];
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
// A part reads the file this many records at a time.
constexpr std::size_t kRecordsARead = 2048;

// The cores this process may run on (taskset and cgroups narrow them), not the machine's: a part
// each on one core would otherwise take turns with the others.
std::size_t CoresToRunOn() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

std::size_t PartsFor(std::size_t records) {
  const std::size_t cores = CoresToRunOn();
  return std::clamp(records / kContactsAPart, std::size_t{1}, std::min(cores, kMostParts));
}

// Runs `count_part(p, counter)` for each part, side by side, and adds the parts up in order.
template <typename CountPart>
AwardTally TallyInParts(std::size_t parts, const CountryTable& countries, const MarkLetters& marks,
                        CountPart count_part) {
  // The first part is counted on this thread, the others each on one of its own, which also makes
  // its counter: each counter's tables are half a megabyte to clear, better cleared side by side.
  // A failure (memory running out) is thrown again here, once every part has ended.
  // Once all are counted, each part adds up its share of every part's squares into the first's.
  std::vector<std::optional<PartCounter>> counters(parts);
  std::vector<std::exception_ptr> failures(parts);
  std::barrier counted(static_cast<std::ptrdiff_t>(parts));
  auto make_and_count = [&](std::size_t p) {
    try {
      counters[p].emplace(countries, marks, countries.entities().size());
      count_part(p, *counters[p]);
      counters[p]->Finish();
    } catch (...) {
      failures[p] = std::current_exception();
    }
    counted.arrive_and_wait();
    if (std::any_of(failures.begin(), failures.end(),
                    [](const std::exception_ptr& f) { return f != nullptr; }))
      return;
    std::vector<BandBits>& into = counters[0]->part().tally.squares;
    for (std::size_t other = 1; other < parts; ++other) {
      const std::vector<BandBits>& from = counters[other]->part().tally.squares;
      for (std::size_t i = kGridSquares * p / parts; i < kGridSquares * (p + 1) / parts; ++i) {
        into[i].worked |= from[i].worked;
        into[i].confirmed |= from[i].confirmed;
      }
    }
  };
  {
    std::vector<std::jthread> threads;
    for (std::size_t p = 1; p < parts; ++p) threads.emplace_back(make_and_count, p);
    make_and_count(0);
  }
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
  PartTally whole = std::move(counters[0]->part());
  for (std::size_t p = 1; p < parts; ++p) AddUp(whole, std::move(counters[p]->part()));
  if (whole.first) whole.tally.first = MomentOf(*whole.first);
  if (whole.last) whole.tally.last = MomentOf(*whole.last);
  return std::move(whole.tally);
}

FatalError ReadFailure(const std::string& path, int error) {
  return FatalError(Failure::LogUnreadable, path, std::strerror(error));
}

}  // namespace

AwardTally TallyAwards(std::span<const ContactRecord> records, const CountryTable& countries,
                       const MarkLetters& marks) {
  const std::size_t parts = PartsFor(records.size());
  return TallyInParts(parts, countries, marks, [&](std::size_t p, PartCounter& counter) {
    const std::size_t begin = records.size() * p / parts, end = records.size() * (p + 1) / parts;
    counter.CountRun(records.subspan(begin, end - begin), static_cast<long long>(begin) + 1);
  });
}

LogTally TallyLogFile(const std::string& path, const CountryTable& countries, const MarkLetters& marks,
                      FileApi& files) {
  const OwnedFd fd = OwnedFd::Open(files, path.c_str(), O_RDONLY);
  if (!fd.IsOpen()) throw ReadFailure(path, errno);
  const off_t size = SizeBetweenAppends(files, fd.get());
  if (size < 0) throw ReadFailure(path, errno);
  const std::size_t records = static_cast<std::size_t>(size) / kRecordSize;
  LogTally out;
  out.stray_bytes = static_cast<std::size_t>(size) % kRecordSize;
  const std::size_t parts = PartsFor(records);
  std::vector<int> errors(parts, 0);
  out.tally = TallyInParts(parts, countries, marks, [&](std::size_t p, PartCounter& counter) {
    PageVector<ContactRecord> block(kRecordsARead);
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
      counter.CountRun({block.data(), got}, static_cast<long long>(at) + 1);
      if (got < wanted) return;  // shortened meanwhile: the records up to where it ends now
      at += got;
    }
  });
  for (int error : errors)
    if (error != 0) throw ReadFailure(path, error);
  return out;
}

}  // namespace duv
