#include "awards/award_tally.h"

#include <fcntl.h>

#include <algorithm>
#include <barrier>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "core/cores.h"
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
  // The view points into the record's own bytes, so it must not outlive the record. A field of
  // blanks gives an empty view, as begin runs up to end.
  std::size_t begin = 0, end = N;
  while (begin < end && field[begin] == ' ') ++begin;
  while (end > begin && field[end - 1] == ' ') --end;
  return {field + begin, end - begin};
}

// What a frequency text means.
struct BandEntry {
  std::size_t slot = kNoBand;
  std::string why;
};

BandEntry FindBand(const char (&field)[7]) {
  BandEntry entry;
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
  std::optional<ModeGroup> group;
  std::string name;  // the ADIF MODE, or "?"
  std::string why;
};

ModeEntry FindMode(const char (&field)[4]) {
  ModeEntry entry;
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
      // A character that is no digit gives -1, which sends the whole date and time to the parsers
      // below.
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
    // Only the fast path needs this check of its own. 29 February 2023 fails with 28 days, while
    // 2024 and 2000 have 29.
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < kFirstAdifYear || month < 1 || month > 12 || day < 1 ||
        day > (month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1]) || hour > 23 || minute > 59 ||
        second > 59)
      return std::nullopt;
  }
  // The largest unit comes first, so comparing two keys compares the moments: 03-05-1994 at
  // 09:05:07 becomes 19940305090507. The LL matters, as such a number does not fit in an int.
  return ((((year * 100LL + month) * 100 + day) * 100 + hour) * 100 + minute) * 100 + second;
}

// Takes a WhenKey number apart again, two digits at a time from the right: 19940305090507 /
// 1000000 % 100 is 5, the day.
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
    if (slots_.empty()) slots_.resize(std::size_t{1} << bits_);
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
  // Made when a call first needs it: a part of a log of few such calls clears no table.
  static constexpr int bits_ = 12;
  std::vector<Slot> slots_;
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

// What a contact's MHz text, mode and mark make of it, worked out once for each set of those twelve
// bytes a part meets: a log holds few (some bands, some modes, four marks), and its contacts repeat
// them again and again. A part counts the contacts of each kind, and adds the counts to the tables
// of bands, groups and modes once, when it is added up.
struct KindBits {
  // The band slot's bit, and the mode group's bit at kGroupBit: what a contact of this kind adds to
  // its entity's worked word; the same for the confirmed word when the mark confirms, else none.
  std::uint64_t worked = 0, confirmed = 0;
  // The bits a contact of this kind sets in its square's narrow word; 0 when its band has none.
  std::uint32_t square = 0;
  // Not counted everywhere (no band, a mode not known), or its square marked outside the narrow
  // words: the contact goes the slow way.
  bool rare = false;
};
// The rest of what a kind is, read once a part.
struct ContactKind {
  std::size_t slot = kNoBand, column = 0, by_mode = 0;
  bool waits = false;
  std::string band_why, mode_why;
};
inline constexpr int kGroupBit = 40;
static_assert(kBandSlots <= kGroupBit && kGroupBit + kModeGroups.size() <= 64);

// A kind's twelve bytes as they lie in the record, MHz, mode and mark, in two words.
struct KindKey {
  std::uint64_t mhz_and_mode = 0;   // the seven bytes of MHz and the first of the mode
  std::uint32_t mode_and_mark = 0;  // the mode's last three bytes and the mark
  bool operator==(const KindKey&) const = default;
};
static_assert(offsetof(ContactRecord, mode) == offsetof(ContactRecord, mhz) + 7 &&
              offsetof(ContactRecord, confirmed) == offsetof(ContactRecord, mode) + 4 &&
              offsetof(ContactRecord, confirmed) + 1 == sizeof(ContactRecord));

KindKey KeyOfKind(const ContactRecord& record) {
  KindKey key;
  const char* at = reinterpret_cast<const char*>(&record) + offsetof(ContactRecord, mhz);
  std::memcpy(&key.mhz_and_mode, at, sizeof key.mhz_and_mode);
  std::memcpy(&key.mode_and_mark, at + sizeof key.mhz_and_mode, sizeof key.mode_and_mark);
  return key;
}

// The per-entity words a part keeps: worked and confirmed, bands and mode groups in one word each.
struct EntityWords {
  std::uint64_t worked = 0, confirmed = 0;
  long long contacts = 0;
};

class PartCounter {
 public:
  PartCounter(const CountryTable& countries, const MarkLetters& marks, std::size_t entities)
      : calls_(countries), entities_(entities + 1) {
    for (std::size_t c = 0; c < marks_.size(); ++c) {
      marks_[c] = static_cast<std::uint8_t>((ConfirmsForAwards(static_cast<char>(c), marks) ? kConfirms : 0) |
                                            (WaitsForConfirmation(static_cast<char>(c), marks) ? kWaits : 0));
    }
  }

  // Lean where every contact passes: a run of contacts, the first numbered `number`, in two passes.
  // The first works out each contact's entity, square and kind, each independent of the others, so
  // that the processor works on many side by side, and the run's earliest and latest canonical
  // date; the second adds them to a few words each, without a branch that depends on the contact
  // but the rare one to the slow way. The reasons a contact is not counted everywhere are written
  // only for those few.
  void CountRun(std::span<const ContactRecord> records, long long number) {
    for (std::size_t begin = 0; begin < records.size(); begin += kRun) {
      const std::size_t n = std::min(kRun, records.size() - begin);
      Sort(records.subspan(begin, n));
      Add(records.subspan(begin, n), number + static_cast<long long>(begin));
    }
  }

  // The part's counts added to the whole's, the parts in the order of their contacts: the kinds'
  // counts to the tables of bands, groups and modes, the entities' words, the contacts not counted
  // everywhere, the first and the last contact. All but the squares.
  void AddTo(AwardTally& whole, std::optional<long long>& first, std::optional<long long>& last) {
    std::vector<long long> by_mode(modes_.size(), 0);
    for (std::size_t k = 0; k < kinds_.size(); ++k) {
      const ContactKind& kind = kinds_[k];
      const long long n = kind_counts_[k];
      whole.contacts += n;
      by_mode[kind.by_mode] += n;
      whole.by_band_and_group[kind.slot][kind.column] += n;
      if (kind.waits) whole.waiting[kind.slot] += n;
    }
    for (std::size_t m = 0; m < modes_.size(); ++m) {
      auto it = std::find_if(whole.by_mode.begin(), whole.by_mode.end(),
                             [&](const auto& mode) { return mode.first == modes_[m]; });
      if (it == whole.by_mode.end()) it = whole.by_mode.insert(it, {modes_[m], 0});
      it->second += by_mode[m];
    }
    constexpr std::uint64_t kBands = (std::uint64_t{1} << kBandSlots) - 1;
    for (std::size_t e = 0; e < whole.entities.size(); ++e) {
      const EntityWords& words = entities_[e];
      EntityTally& entity = whole.entities[e];
      entity.contacts += words.contacts;
      entity.worked = entity.worked || words.contacts > 0;
      entity.confirmed = entity.confirmed || words.confirmed != 0;
      entity.bands.worked |= words.worked & kBands;
      entity.bands.confirmed |= words.confirmed & kBands;
      entity.groups_worked |= static_cast<std::uint8_t>(words.worked >> kGroupBit);
      entity.groups_confirmed |= static_cast<std::uint8_t>(words.confirmed >> kGroupBit);
    }
    std::move(uncounted_.begin(), uncounted_.end(), std::back_inserter(whole.uncounted));
    if (first_ && (!first || *first_ < *first)) first = first_;
    if (last_ && (!last || *last_ > *last)) last = last_;
  }

  std::size_t Uncounted() const { return uncounted_.size(); }

  // The part's squares from `begin` to `end` marked in the whole's, their narrow words spread to
  // every band a byte at a time.
  void MarkSquares(std::vector<BandBits>& whole, std::size_t begin, std::size_t end) const {
    std::array<std::array<std::uint64_t, 256>, kBandsNarrow / 8> bands{};
    for (std::size_t half = 0; half < bands.size(); ++half)
      for (std::size_t byte = 0; byte < 256; ++byte)
        for (std::size_t b = 0; b < 8; ++b)
          if (((byte >> b) & 1) != 0 && static_cast<int>(8 * half + b) < narrow_bands_)
            bands[half][byte] |= Bit(narrow_slot_[8 * half + b]);
    const auto spread = [&bands](std::uint32_t word) {
      return bands[0][word & 0xFF] | bands[1][(word >> 8) & 0xFF];
    };
    for (std::size_t i = begin; i < end; ++i) {
      BandBits& square = whole[i];
      if (!wide_squares_.empty()) {
        square.worked |= wide_squares_[i].worked;
        square.confirmed |= wide_squares_[i].confirmed;
      }
      const std::uint32_t narrow = narrow_squares_[i];
      if (narrow == 0) continue;
      square.worked |= spread(narrow);
      square.confirmed |= spread(narrow >> kBandsNarrow);
    }
  }

 private:
  static constexpr std::size_t kRun = 256;
  static constexpr std::uint8_t kConfirms = 1, kWaits = 2;

  void Sort(std::span<const ContactRecord> records) {
    std::uint64_t earliest = ~std::uint64_t{0}, latest = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
      const ContactRecord& record = records[i];
      const std::int32_t counts_as = calls_.Of(record.callsign);
      entity_[i] = counts_as >= 0 ? static_cast<std::uint32_t>(counts_as) : NoEntity();
      square_[i] = PlainSquare(record.grid);
      // Asked for now, the square's word is near when the second pass marks it.
      if (square_[i] >= 0) __builtin_prefetch(&narrow_squares_[static_cast<std::size_t>(square_[i])], 1);
      kind_[i] = KindOf(record);
      // A date in any other form than the canonical one reads as 0, the earliest: the run is then
      // read whole.
      const std::uint64_t date = CanonicalDate(record);
      earliest = std::min(earliest, date);
      latest = std::max(latest, date);
    }
    // A date strictly between the first and the last contact's changes neither, whether it is a
    // real date or not (or its time one): only a run with a date on or outside them is read whole.
    if (earliest > first_date_ && latest < last_date_) [[likely]]
      return;
    for (const ContactRecord& record : records) Note(record);
  }

  void Add(std::span<const ContactRecord> records, long long number) {
    const std::uint32_t no_entity = NoEntity();
    for (std::size_t i = 0; i < records.size(); ++i) {
      const KindBits& kind = kind_bits_[kind_[i]];
      ++kind_counts_[kind_[i]];
      EntityWords& words = entities_[entity_[i]];
      ++words.contacts;
      words.worked |= kind.worked;
      words.confirmed |= kind.confirmed;
      const int square = square_[i];
      if (square < 0 || kind.rare || entity_[i] == no_entity) [[unlikely]] {
        CountRare(records[i], number + static_cast<long long>(i), kind_[i], square, entity_[i] != no_entity);
        continue;
      }
      narrow_squares_[static_cast<std::size_t>(square)] |= kind.square;
    }
  }

  // The place of a contact whose call is of no entity: one past the entities, never read.
  std::uint32_t NoEntity() const { return static_cast<std::uint32_t>(entities_.size() - 1); }

  // The kind of the contact: its place in kinds_, found by hash in a table of the kinds' keys, the
  // next slot on for a slot taken by another; met for the first time, made. The table is kept at
  // most an eighth full: a kind found in its own slot but for one contact in a few would cost the
  // processor a branch mistaken as often.
  std::uint32_t KindOf(const ContactRecord& record) {
    const KindKey key = KeyOfKind(record);
    const std::size_t mask = kind_slots_.size() - 1;
    for (std::size_t at = KindHash(key) & mask;; at = (at + 1) & mask) {
      const KindSlot& slot = kind_slots_[at];
      if (slot.key == key && slot.kind != kNoKind) [[likely]]
        return slot.kind;
      if (slot.kind == kNoKind) return MakeKind(record, key);
    }
  }

  static std::size_t KindHash(const KindKey& key) {
    const std::uint64_t mixed =
        (key.mhz_and_mode ^ (std::uint64_t{key.mode_and_mark} * 0xC2B2AE3D27D4EB4Fu)) * 0x9E3779B97F4A7C15u;
    return static_cast<std::size_t>(mixed >> 32);
  }

  static constexpr std::uint32_t kNoKind = ~std::uint32_t{0};
  struct KindSlot {
    KindKey key;
    std::uint32_t kind = kNoKind;
  };

  void PlaceKind(std::uint32_t kind) {
    const std::size_t mask = kind_slots_.size() - 1;
    std::size_t at = KindHash(kind_keys_[kind]) & mask;
    while (kind_slots_[at].kind != kNoKind) at = (at + 1) & mask;
    kind_slots_[at] = {kind_keys_[kind], kind};
  }

  std::uint32_t MakeKind(const ContactRecord& record, const KindKey& key) {
    const BandEntry band = FindBand(record.mhz);
    const ModeEntry mode = FindMode(record.mode);
    const std::uint8_t mark = marks_[static_cast<unsigned char>(record.confirmed[0])];
    const bool confirms = (mark & kConfirms) != 0;
    ContactKind kind;
    kind.slot = band.slot;
    kind.column = mode.group ? static_cast<std::size_t>(*mode.group) : kModeGroups.size();
    kind.by_mode = ModePlace(mode.name);
    kind.waits = (mark & kWaits) != 0;
    kind.band_why = band.why;
    kind.mode_why = mode.why;
    KindBits bits;
    bits.worked = Bit(band.slot) | (mode.group ? Bit(kGroupBit + kind.column) : 0);
    bits.confirmed = confirms ? bits.worked : 0;
    const std::uint32_t narrow = SquareBit(band.slot);
    bits.square = narrow | (confirms ? narrow << kBandsNarrow : 0);
    bits.rare = !band.why.empty() || !mode.why.empty() || narrow == 0;

    const auto made = static_cast<std::uint32_t>(kinds_.size());
    kinds_.push_back(std::move(kind));
    kind_bits_.push_back(bits);
    kind_keys_.push_back(key);
    kind_counts_.push_back(0);
    if (8 * kinds_.size() <= kind_slots_.size()) {
      PlaceKind(made);
      return made;
    }
    kind_slots_.assign(2 * kind_slots_.size(), KindSlot{});
    for (std::uint32_t k = 0; k < kinds_.size(); ++k) PlaceKind(k);
    return made;
  }

  // A contact not counted everywhere, or its square outside the narrow words.
  void CountRare(const ContactRecord& record, long long number, std::uint32_t k, int square,
                 bool has_entity) {
    const ContactKind& kind = kinds_[k];
    const KindBits& bits = kind_bits_[k];
    const bool confirmed = bits.confirmed != 0;
    const std::uint64_t bit = Bit(kind.slot);
    bool grid_counts = true;
    if (square >= 0 && bits.square != 0) {
      narrow_squares_[static_cast<std::size_t>(square)] |= bits.square;
    } else if (square >= 0) {
      BandBits& marked = WideSquare(static_cast<std::size_t>(square));
      marked.worked |= bit;
      if (confirmed) marked.confirmed |= bit;
    } else {
      grid_counts = CountOddGrid(record, bit, confirmed);
    }
    if (kind.band_why.empty() && kind.mode_why.empty() && has_entity && grid_counts) return;
    std::vector<std::string> why;
    if (!kind.band_why.empty()) why.push_back(kind.band_why);
    if (!kind.mode_why.empty()) why.push_back(kind.mode_why);
    if (!has_entity)
      why.emplace_back(Text(record.callsign).empty() ? "no callsign" : "no country for the callsign");
    if (!grid_counts) {
      const StoredGrid grid = ReadStoredGrid(std::string_view(record.grid, sizeof record.grid));
      why.push_back(Joined({"grid \"", Shown(Text(record.grid)),
                            grid.kind == StoredGrid::Kind::FieldOnly ? "\" is a field, not a square"
                                                                     : "\" is not a locator"}));
    }
    uncounted_.push_back({number, Shown(Text(record.callsign)), std::move(why)});
  }

  // A grid in any other form than the logbook writes: its square marked when it names one. Whether
  // it counts: a square, or no grid at all.
  bool CountOddGrid(const ContactRecord& record, std::uint64_t bit, bool confirmed) {
    const StoredGrid grid = ReadStoredGrid(std::string_view(record.grid, sizeof record.grid));
    if (grid.kind == StoredGrid::Kind::Square) {
      BandBits& square = WideSquare(grid.square.index);
      square.worked |= bit;
      if (confirmed) square.confirmed |= bit;
    }
    return grid.kind == StoredGrid::Kind::Square || grid.kind == StoredGrid::Kind::Empty;
  }

  // The first and the last contact, and their dates as CanonicalDate gives them.
  void Note(const ContactRecord& record) {
    if (const auto when = WhenKey(record)) {
      if (!first_ || *when < *first_) first_ = when;
      if (!last_ || *when > *last_) last_ = when;
      first_date_ = DateDigits(*first_);
      last_date_ = DateDigits(*last_);
    }
  }
  // Of the first and the last contact so far: none between them yet.
  std::uint64_t first_date_ = 0, last_date_ = 0;

  std::size_t ModePlace(const std::string& name) {
    const auto it = std::find(modes_.begin(), modes_.end(), name);
    if (it != modes_.end()) return static_cast<std::size_t>(it - modes_.begin());
    modes_.push_back(name);
    return modes_.size() - 1;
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
  // The squares of the bands past them, made when a part first meets one.
  std::vector<BandBits> wide_squares_;
  BandBits& WideSquare(std::size_t i) {
    if (wide_squares_.empty()) wide_squares_.resize(kGridSquares);
    return wide_squares_[i];
  }

  CallsignEntities calls_;
  std::array<std::uint8_t, 256> marks_{};  // kConfirms, kWaits
  std::vector<std::string> modes_;         // the ADIF MODE values the part meets, as first met
  std::vector<UncountedContact> uncounted_;
  std::optional<long long> first_, last_;  // as WhenKey gives them
  std::vector<EntityWords> entities_;      // one more than the entities: the place of no entity
  std::vector<ContactKind> kinds_;
  std::vector<KindBits> kind_bits_;
  std::vector<KindKey> kind_keys_;
  std::vector<long long> kind_counts_;
  std::vector<KindSlot> kind_slots_ = std::vector<KindSlot>(256);
  // The run's contacts as the first pass sorts them.
  std::array<std::uint32_t, kRun> entity_{}, kind_{};
  std::array<int, kRun> square_{};
};

// Parts of at least this many contacts are worth a thread of their own.
constexpr std::size_t kContactsAPart = 1 << 16;
constexpr std::size_t kMostParts = 16;
// A part reads the file this many records at a time.
constexpr std::size_t kRecordsARead = 2048;

std::size_t PartsFor(std::size_t records) {
  const std::size_t cores = CoresToRunOn();
  return std::clamp(records / kContactsAPart, std::size_t{1}, std::min(cores, kMostParts));
}

// Runs `count_part(p, counter)` for each part, side by side, and adds the parts up in order.
template <typename CountPart>
AwardTally TallyInParts(std::size_t parts, const CountryTable& countries, const MarkLetters& marks,
                        CountPart count_part) {
  // The first part is counted on this thread, the others each on one of its own, which also makes
  // its counter: each counter's tables are some hundreds of kilobytes to clear, better cleared side
  // by side. Where no more threads can be had (a process limit), this one counts the parts left as
  // well. A failure (memory running out) is thrown again here, once every part has ended. Once all
  // are counted, each thread marks its share of the squares of every part in the whole's.
  AwardTally whole;
  whole.entities.resize(countries.entities().size());
  std::vector<std::optional<PartCounter>> counters(parts);
  std::vector<std::exception_ptr> failures(parts);
  std::barrier counted(static_cast<std::ptrdiff_t>(parts));
  const auto count = [&](std::size_t p) {
    try {
      counters[p].emplace(countries, marks, countries.entities().size());
      count_part(p, *counters[p]);
    } catch (...) {
      failures[p] = std::current_exception();
    }
  };
  const auto mark = [&](std::size_t p) {
    if (std::any_of(failures.begin(), failures.end(),
                    [](const std::exception_ptr& f) { return f != nullptr; }))
      return;
    for (const std::optional<PartCounter>& counter : counters)
      counter->MarkSquares(whole.squares, kGridSquares * p / parts, kGridSquares * (p + 1) / parts);
  };
  {
    std::vector<std::jthread> threads;
    threads.reserve(parts);
    std::size_t own = 1;  // the parts before it have a thread each, this one's first among them
    try {
      for (; own < parts; ++own)
        threads.emplace_back([&, own] {
          count(own);
          counted.arrive_and_wait();
          mark(own);
        });
    } catch (const std::system_error&) {
      for (std::size_t p = own; p < parts; ++p) counted.arrive_and_drop();
    }
    count(0);
    for (std::size_t p = own; p < parts; ++p) count(p);
    counted.arrive_and_wait();
    mark(0);
    for (std::size_t p = own; p < parts; ++p) mark(p);
  }
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
  std::size_t uncounted = 0;
  for (const std::optional<PartCounter>& counter : counters) uncounted += counter->Uncounted();
  whole.uncounted.reserve(uncounted);
  std::optional<long long> first, last;
  for (std::optional<PartCounter>& counter : counters) counter->AddTo(whole, first, last);
  if (first) whole.first = MomentOf(*first);
  if (last) whole.last = MomentOf(*last);
  return whole;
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
