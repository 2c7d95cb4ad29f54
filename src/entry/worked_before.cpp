#include "entry/worked_before.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "core/text.h"
#include "logstore/log_store.h"
#include "logstore/record_scan.h"
#include "station/award_confirmation.h"

namespace duv {
namespace {

// Where the fields a scan reads stand in a record.
constexpr std::size_t kCall = 0, kMhz = 33, kMode = 40, kMark = 44;

constexpr std::uint8_t kAllGroups = (1u << kGroups) - 1;

// Whether the 8 bytes of a word hold a slash.
constexpr bool SlashInWord(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
  const std::uint64_t x = word ^ (kOnes * '/');
  return ((x - kOnes) & ~x & kHighs) != 0;
}
std::uint64_t Word8(const char* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, 8);
  return word;
}
bool SlashIn8(const char* at) { return SlashInWord(Word8(at)); }

std::string_view Trimmed(const char* field, std::size_t width) {
  std::string_view text(field, width);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  return text;
}

// Whether the call field holds a slash: two overlapping 8-byte words.
bool HasSlash(const char* call) { return SlashIn8(call) || SlashIn8(call + 2); }

// A field's bytes as one key, for the memos of bands and modes: one load of 8 or 4 bytes (the MHz
// field's 7 with the byte after it, inside the record, masked off), never a copy of fewer, which the
// processor cannot pass on to the load that follows.
std::uint64_t MhzKey(const char* mhz) {
  std::uint64_t key = 0;
  std::memcpy(&key, mhz, 8);
  // The first 7 bytes, wherever the machine puts the first byte of a word.
  if constexpr (std::endian::native == std::endian::little) return key & 0x00FFFFFFFFFFFFFFULL;
  return key & 0xFFFFFFFFFFFFFF00ULL;
}
// The MHz field's first five bytes, with each of the last two bytes by its kind only (blank, digit,
// other): radio-filled MHz texts are many, but few of these keys, and a key whose every text gives
// one band (see TermMemo::Decides) stands for all of them in the sieve.
enum class TailByte : std::uint64_t { kBlank = 1, kDigit = 2, kOther = 3 };
constexpr TailByte KindOf(char byte) {
  if (byte == ' ' || byte == '\0') return TailByte::kBlank;
  return static_cast<unsigned char>(byte - '0') < 10 ? TailByte::kDigit : TailByte::kOther;
}
// By table, not by tests: a log's texts mix lengths, and the sieve must not branch on them.
constexpr std::array<std::uint8_t, 256> kTailKinds = [] {
  std::array<std::uint8_t, 256> kinds{};
  for (int byte = 0; byte < 256; ++byte)
    kinds[static_cast<std::size_t>(byte)] = static_cast<std::uint8_t>(KindOf(static_cast<char>(byte)));
  return kinds;
}();
std::uint64_t CoarseKey(const char* mhz) {
  // One load of 8 bytes masked to the first 5 (a copy of 5 into a word would stall the load that
  // reads the word back), the kinds of bytes 5 and 6 where bytes 5 to 7 were.
  std::uint64_t word = 0;
  std::memcpy(&word, mhz, 8);
  const std::uint64_t kinds = std::uint64_t{kTailKinds[static_cast<unsigned char>(mhz[5])]} |
                              std::uint64_t{kTailKinds[static_cast<unsigned char>(mhz[6])]} << 8;
  if constexpr (std::endian::native == std::endian::little) return (word & 0xFFFFFFFFFFULL) | kinds << 40;
  return (word & 0xFFFFFFFFFF000000ULL) | kinds;
}
// A key's slot among 2^bits. A multiply alone sends keys that differ only in a few middle bytes,
// as a log's MHz texts do, to the same slots; the high bits are folded down first.
template <int kBits>
std::size_t SlotOf(std::uint64_t key) {
  key ^= key >> 29;
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> (64 - kBits));
}
std::uint64_t ModeKey(const char* mode) {
  std::uint32_t key = 0;
  std::memcpy(&key, mode, 4);
  return key;
}

// The band and group of each distinct MHz and mode text met, so that a text is read once a pass.
class TermMemo {
 public:
  explicit TermMemo(const StationTerms& terms) : terms_(terms) {}

  // `mhz` is a record's MHz field: the byte after it is read too.
  std::optional<std::size_t> Band(const char* mhz) {
    const std::uint64_t key = MhzKey(mhz);
    Slot& slot = bands_[Spread(key)];
    if (!slot.filled || slot.key != key) {
      const auto band = terms_.band_slot(Trimmed(mhz, 7));
      slot = {key, true, band && *band < kMostBands ? static_cast<int>(*band) : -1};
    }
    if (slot.value < 0) return std::nullopt;
    return static_cast<std::size_t>(slot.value);
  }

  // Whether every MHz text with the field's CoarseKey gives the band this one does: then a record
  // with that key adds to the country's bands exactly when this one does.
  bool Decides(const char* mhz) {
    const std::uint64_t key = CoarseKey(mhz);
    Slot& slot = coarse_[SlotOf<kCoarseBits>(key)];
    if (!slot.filled || slot.key != key) slot = {key, true, EveryTextAlike(mhz) ? 1 : 0};
    return slot.value != 0;
  }

  std::optional<int> Group(const char* mode) {
    const std::uint64_t key = ModeKey(mode);
    Slot& slot = groups_[Spread(key)];
    if (!slot.filled || slot.key != key) {
      std::string text(Trimmed(mode, 4));
      for (char& c : text) c = UpperByte(c);
      const auto group = terms_.mode_group(text, mode[3] != ' ');
      slot = {key, true, group.value_or(-1)};
    }
    if (slot.value < 0) return std::nullopt;
    return slot.value;
  }

 private:
  struct Slot {
    std::uint64_t key = 0;
    bool filled = false;
    int value = -1;
  };
  static std::size_t Spread(std::uint64_t key) { return SlotOf<8>(key); }
  // Every text the field's last two bytes may make within their kinds, asked of the band table.
  bool EveryTextAlike(const char* mhz) const {
    static constexpr char kBlanks[] = {' ', '\0'};
    static constexpr char kDigits[] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    const auto choices = [](char byte) -> std::string_view {
      switch (KindOf(byte)) {
        case TailByte::kBlank:
          return {kBlanks, std::size(kBlanks)};
        case TailByte::kDigit:
          return {kDigits, std::size(kDigits)};
        case TailByte::kOther:
          break;
      }
      return {};
    };
    const std::string_view fifth = choices(mhz[5]), sixth = choices(mhz[6]);
    if (fifth.empty() || sixth.empty()) return false;
    char text[7];
    std::memcpy(text, mhz, 7);
    const auto first = terms_.band_slot(Trimmed(text, 7));
    for (const char a : fifth) {
      for (const char b : sixth) {
        text[5] = a;
        text[6] = b;
        if (terms_.band_slot(Trimmed(text, 7)) != first) return false;
      }
    }
    return true;
  }
  static constexpr int kCoarseBits = 12;
  const StationTerms& terms_;
  std::array<Slot, 256> bands_{};
  std::array<Slot, 256> groups_{};
  std::array<Slot, std::size_t{1} << kCoarseBits> coarse_{};
};

// The call as the log would hold it: upper case, trimmed, cut to the field's width.
std::string FieldCall(std::string_view call) {
  std::string text(TrimWhitespace(call));
  for (char& c : text) c = UpperByte(c);
  if (text.size() > 10) text.resize(10);
  return text;
}

// The MHz texts (or the mode texts) met so far whose band (group) the country was already worked on,
// or that give none: a record of one of each adds nothing to the country, whatever its call. Each
// text is kept in a set of two slots chosen by its key, one cache line's pair; a third text of a
// set puts the second out, which only sends a record of that one the long way.
template <int kBits>
class KnownTexts {
 public:
  bool Holds(std::uint64_t key) const {
    const std::size_t set = 2 * SlotOf<kBits>(key);
    const bool in_first = keys_[set] == key, in_second = keys_[set + 1] == key;
    return in_first | in_second;
  }
  void Add(std::uint64_t key) {
    const std::size_t set = 2 * SlotOf<kBits>(key);
    if (keys_[set] == key || keys_[set + 1] == key) return;
    (keys_[set] == kEmpty ? keys_[set] : keys_[set + 1]) = key;
  }

 private:
  // No key is all ones: an MHz key has a byte masked off, a coarse key's last bytes are kinds, a
  // mode key is 4 bytes wide.
  static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
  alignas(64) std::array<std::uint64_t, std::size_t{2} << kBits> keys_ = [] {
    std::array<std::uint64_t, std::size_t{2} << kBits> empty{};
    empty.fill(kEmpty);
    return empty;
  }();
};

// Whether the record's call is the station: exact, the whole field; base, its base call. The
// field is first compared as two words with the case bit of every byte set, which lets through
// every call that may be the station (and, rarely, one with a byte that folds alike); only those
// are compared byte by byte.
class StationMatch {
 public:
  StationMatch(std::string_view want, bool base) : want_(want), base_(base) {
    char field[10];
    std::memset(field, ' ', sizeof field);
    std::memcpy(field, want.data(), std::min(want.size(), sizeof field));
    std::memcpy(&head_, field, 8);
    std::memcpy(&tail_, field + 2, 8);
    head_ |= kCaseBits;
    tail_ |= kCaseBits;
  }

  // Whether a call field whose first 8 bytes are `head` and bytes 2 to 10 `tail` may be the
  // station: every call In takes passes, and few others. No branch. `kBase` is the calls key's.
  template <bool kBase>
  bool MayBe(std::uint64_t head, std::uint64_t tail) const {
    bool alike = ((head | kCaseBits) == head_) & ((tail | kCaseBits) == tail_);
    if constexpr (kBase) {
      const bool slash_in_head = SlashInWord(head), slash_in_tail = SlashInWord(tail);
      alike |= slash_in_head | slash_in_tail;
    }
    return alike;
  }

  bool In(const char* call) const {
    if (base_ && HasSlash(call)) {
      std::string text(Trimmed(call, 10));
      for (char& c : text) c = UpperByte(c);
      return BaseCall(text) == want_;
    }
    std::uint64_t head = 0, tail = 0;
    std::memcpy(&head, call, 8);
    std::memcpy(&tail, call + 2, 8);
    if ((head | kCaseBits) != head_ || (tail | kCaseBits) != tail_) return false;
    for (std::size_t i = 0; i < 10; ++i) {
      if (UpperByte(call[i]) != (i < want_.size() ? want_[i] : ' ')) return false;
    }
    return true;
  }

 private:
  static constexpr std::uint64_t kCaseBits = 0x2020202020202020ULL;
  std::string want_;
  bool base_;
  std::uint64_t head_ = 0, tail_ = 0;
};

// The records a scan must look at: those that may be the station, and those that may add to what
// the country was worked on. Every other is passed at a few instructions, without a branch.
class Sieve {
 public:
  // `may_be_ours(first, second)`: whether a call without a slash beginning with those two bytes may
  // be of the country.
  template <typename MayBeOurs>
  Sieve(const StationMatch& station, bool no_country, MayBeOurs may_be_ours)
      : station_(station), no_country_(no_country) {
    for (unsigned first = 0; first < 256; ++first) {
      for (unsigned second = 0; second < 256; ++second) {
        const char two[2] = {static_cast<char>(first), static_cast<char>(second)};
        const std::size_t index = StartOf(two);
        if (may_be_ours(two[0], two[1])) starts_[index / 64] |= std::uint64_t{1} << (index % 64);
      }
    }
  }

  // How much the country's record tells the sieve: not worked, so no text is known to add nothing;
  // worked; worked in every group, so that a record's mode adds nothing either way.
  enum class Country { kNew, kWorked, kEveryGroup };

  // The first record from `at` to look at, or `end`. `kBase` is the calls key's.
  template <bool kBase, Country kCountry>
  const char* Next(const char* at, const char* end) const {
    // Four records at a time while all four are passed.
    while (end - at >= 4 * static_cast<std::ptrdiff_t>(kRecordSize)) {
      const bool first = Passed<kBase, kCountry>(at), second = Passed<kBase, kCountry>(at + kRecordSize),
                 third = Passed<kBase, kCountry>(at + 2 * kRecordSize),
                 fourth = Passed<kBase, kCountry>(at + 3 * kRecordSize);
      if (!(first & second & third & fourth)) break;
      at += 4 * kRecordSize;
    }
    for (; at != end; at += kRecordSize) {
      const std::uint64_t tail = Word8(at + kCall + 2);
      const bool station = station_.MayBe<kBase>(Word8(at + kCall), tail);
      if constexpr (kCountry != Country::kNew) {
        if (Passed<kBase, kCountry>(at)) continue;
      }
      if (station | !Elsewhere(at + kCall, tail)) return at;
    }
    return end;
  }

  // Whether a record cannot be the station, and cannot be of the country (while it is new) or its
  // MHz and mode add nothing to it.
  template <bool kBase, Country kCountry>
  bool Passed(const char* at) const {
    const std::uint64_t tail = Word8(at + kCall + 2);
    const bool station = station_.MayBe<kBase>(Word8(at + kCall), tail);
    if constexpr (kCountry == Country::kNew) return !station & Elsewhere(at + kCall, tail);
    // Most records' texts are known by their coarse key: the whole text is asked only if not.
    const bool known = coarse_.Holds(CoarseKey(at + kMhz)) || mhz_.Holds(MhzKey(at + kMhz));
    if constexpr (kCountry == Country::kEveryGroup) return !station & known;
    return !station & known & modes_.Holds(ModeKey(at + kMode));
  }

  // Whether a call, its bytes 2 to 10 `tail`, cannot be of the country by its first two bytes. A
  // slash after them may make any call a place of the country (DL1ABC/W6).
  bool Elsewhere(const char* call, std::uint64_t tail) const {
    const std::size_t start = StartOf(call);
    const bool no_slash = !SlashInWord(tail);
    return no_country_ | (((starts_[start / 64] >> (start % 64) & 1u) == 0) & no_slash);
  }

  // The record's MHz (mode) adds nothing to the country from now on; `coarse`, nor does any MHz text
  // of its coarse key.
  void Settled(const char* record, bool mhz, bool coarse, bool mode) {
    if (mhz && coarse) {
      coarse_.Add(CoarseKey(record + kMhz));
    } else if (mhz) {
      mhz_.Add(MhzKey(record + kMhz));
    }
    if (mode) modes_.Add(ModeKey(record + kMode));
  }

 private:
  static std::size_t StartOf(const char* two) {
    std::uint16_t start = 0;
    std::memcpy(&start, two, 2);
    return start;
  }
  const StationMatch& station_;
  bool no_country_;
  KnownTexts<10> mhz_, coarse_;
  KnownTexts<8> modes_;
  std::array<std::uint64_t, 65536 / 64> starts_{};  // one bit per two first bytes
};

std::string Plural(long long n, std::string_view one) {
  std::string text = std::to_string(n) + " " + std::string(one);
  if (n != 1) text += "s";
  return text;
}

}  // namespace

std::string_view BaseCall(std::string_view call) {
  std::string_view best;
  while (true) {
    const std::size_t slash = call.find('/');
    const std::string_view part = call.substr(0, slash);
    if (part.size() > best.size()) best = part;
    if (slash == std::string_view::npos) break;
    call.remove_prefix(slash + 1);
  }
  return best;
}

StationHistory ScanForStation(LogStore& log, const WorkedBefore& setup, std::string_view typed_call) {
  StationHistory history;
  const std::string typed = FieldCall(typed_call);
  const bool base = setup.settings.base_calls;
  const std::string want = base ? std::string(BaseCall(typed)) : typed;
  const CountryTable& countries = setup.countries;
  history.where = countries.Lookup(typed_call);
  // One flag per entity: whether it counts as the typed call's country.
  std::vector<char> ours(countries.entities().size(), 0);
  if (history.where) {
    const std::size_t dxcc = countries.entity(history.where->entity).counts_as;
    for (std::size_t i = 0; i < ours.size(); ++i) ours[i] = countries.entities()[i].counts_as == dxcc ? 1 : 0;
  }
  TermMemo memo(setup.terms);
  const StationMatch matches(want, base);

  // The record's country: its call trimmed and in upper case, asked of the quick answer first.
  const auto entity_of = [&](const char* call) -> std::int32_t {
    char upper[10];
    std::size_t length = 0;
    bool plain = call[0] != ' ';
    for (; length < 10 && call[length] != ' ' && call[length] != '\0'; ++length) {
      upper[length] = UpperByte(call[length]);
      plain = plain && upper[length] != '/';
    }
    for (std::size_t rest = length; rest < 10; ++rest)
      plain = plain && (call[rest] == ' ' || call[rest] == '\0');
    if (plain) {
      const std::int32_t quick = countries.QuickEntity({upper, length});
      if (quick != CountryTable::kAskLookup) return quick;
    }
    const auto where = countries.Lookup(std::string_view(call, 10));
    return where ? static_cast<std::int32_t>(where->entity) : CountryTable::kNoEntity;
  };

  // The starts a call of the country may have, so that a record beginning otherwise, without a
  // slash, is known to be of another country at one look: each byte's place among a call's
  // characters (upper and lower case alike; kOther for a blank, a slash or a byte no call holds),
  // and by the places of a record's first two bytes, 1 when a call beginning so may be of the
  // country or only a lookup can tell. The sieve keeps it as one bit per two bytes.
  constexpr int kOther = CountryTable::kCallCharacters;
  std::array<std::uint8_t, 256> place{};
  for (int c = 0; c < 256; ++c) {
    const int index = CountryTable::CallCharacter(UpperByte(static_cast<char>(c)));
    place[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(index < 0 ? kOther : index);
  }
  const std::vector<char> starts = countries.StartsThatMayBe(ours);
  constexpr std::size_t kRow = kOther + 1;
  std::array<char, kRow * kRow> may_be_ours{};
  may_be_ours.fill(1);
  for (int a = 0; a < kOther; ++a) {
    for (int b = 0; b < kOther; ++b)
      may_be_ours[static_cast<std::size_t>(a) * kRow + static_cast<std::size_t>(b)] =
          starts[CountryTable::StartIndex(a, b)];
  }

  const bool no_country = !history.where;
  Sieve sieve(matches, no_country, [&](char first, char second) {
    return may_be_ours[place[static_cast<unsigned char>(first)] * kRow +
                       place[static_cast<unsigned char>(second)]] != 0;
  });

  // A record the sieve did not pass.
  const auto look_at = [&](const char* record) {
    const bool station = matches.In(record + kCall);
    // Not of the country by its first two bytes, unless a slash after them makes the call a place
    // (DL1ABC/W6).
    const bool elsewhere = sieve.Elsewhere(record + kCall, Word8(record + kCall + 2));
    if (!station && elsewhere) return;
    const std::optional<std::size_t> band = memo.Band(record + kMhz);
    const std::optional<int> group = memo.Group(record + kMode);
    // Once the country is worked, a record on a band and in a group it has adds nothing.
    const bool adds = !history.country_worked || (band && (history.country_bands >> *band & 1u) == 0) ||
                      (group && (history.country_groups >> *group & 1u) == 0);
    if (!elsewhere && adds) {
      const std::int32_t entity = entity_of(record + kCall);
      if (entity >= 0 && ours[static_cast<std::size_t>(entity)] != 0) {
        history.country_worked = true;
        if (band) history.country_bands |= std::uint64_t{1} << *band;
        if (group) history.country_groups |= static_cast<std::uint8_t>(1u << *group);
      }
    }
    if (history.country_worked) {
      const bool mhz_settled = !band || (history.country_bands >> *band & 1u) != 0;
      sieve.Settled(record, mhz_settled, mhz_settled && memo.Decides(record + kMhz),
                    !group || (history.country_groups >> *group & 1u) != 0);
    }
    if (!station) return;
    ++history.contacts;
    if (ConfirmsForAwards(record[kMark], setup.marks)) ++history.confirmed;
    std::memcpy(&history.last, record, kRecordSize);
    if (band) {
      history.bands |= std::uint64_t{1} << *band;
      if (group) {
        history.groups_on_band[*band] |= static_cast<std::uint8_t>(1u << *group);
        std::memcpy(history.mode_on[*band * kGroups + static_cast<std::size_t>(*group)].data(),
                    record + kMode, 4);
      }
    }
  };

  VisitRecords(log, 1, log.RecordCount(), [&](std::string_view run) {
    const std::size_t count = run.size() / kRecordSize;
    const char* const end = run.data() + count * kRecordSize;
    for (const char* at = run.data();; at += kRecordSize) {
      using enum Sieve::Country;
      if (!history.country_worked)
        at = base ? sieve.Next<true, kNew>(at, end) : sieve.Next<false, kNew>(at, end);
      else if (history.country_groups != kAllGroups)
        at = base ? sieve.Next<true, kWorked>(at, end) : sieve.Next<false, kWorked>(at, end);
      else
        at = base ? sieve.Next<true, kEveryGroup>(at, end) : sieve.Next<false, kEveryGroup>(at, end);
      if (at == end) break;
      look_at(at);
    }
    return count;
  });
  return history;
}

ThisContact ContactOf(const WorkedBefore& setup, std::string_view mhz_answer, std::string_view mode_answer) {
  // As the form stores them: upper case, cut to the fields' widths.
  std::string mhz = UpperCase(mhz_answer), mode = UpperCase(mode_answer);
  mhz.resize(7, ' ');
  mode.resize(4, ' ');
  ThisContact now;
  if (const auto band = setup.terms.band_slot(Trimmed(mhz.data(), 7)); band && *band < kMostBands)
    now.band = band;
  if (Trimmed(mode.data(), 4).empty()) return now;
  now.group = setup.terms.mode_group(Trimmed(mode.data(), 4), mode[3] != ' ');
  return now;
}

LineVerdict VerdictFor(const StationHistory& history, const ThisContact& now) {
  LineVerdict verdict;
  if (now.band && now.group && (history.groups_on_band[*now.band] >> *now.group & 1u) != 0) {
    verdict.dupe = true;
    verdict.dupe_slot = *now.band;
    verdict.dupe_group = *now.group;
    return verdict;
  }
  // A country never worked is new on every band and in every mode: the line says so already.
  if (!history.country_worked) return verdict;
  verdict.new_band = now.band && (history.country_bands >> *now.band & 1u) == 0;
  verdict.new_mode = now.group && (history.country_groups >> *now.group & 1u) == 0;
  return verdict;
}

std::string WorkedBeforeLine(const WorkedBefore& setup, const StationHistory& history, const ThisContact* now,
                             std::size_t width) {
  std::string country = history.where ? setup.countries.DxccEntity(*history.where).name : "no country";
  // The line's parts, each kept apart so that, when the line is too long, they give way in turn.
  std::string body, when, bands, confirmed;
  if (history.contacts == 0) {
    body = history.where && !history.country_worked ? "new station, new country" : "new station";
  } else {
    const ContactRecord& last = history.last;
    const auto band = setup.terms.band_slot(Trimmed(last.mhz, 7));
    const std::string_view mark = Trimmed(last.confirmed, 1);
    body = Plural(history.contacts, "QSO") + ", last " + std::string(Trimmed(last.date, 10));
    when = " " + std::string(Trimmed(last.time, 5));
    bands = " " + std::string(band ? setup.terms.band_name(*band) : std::string_view("?")) + " " +
            std::string(Trimmed(last.mode, 4)) + " " +
            std::string(mark.empty() ? std::string_view("-") : mark) + ";";
    for (std::size_t slot = 0; slot < kMostBands; ++slot) {
      if ((history.bands >> slot & 1u) != 0) bands.append(" ").append(setup.terms.band_name(slot));
    }
    confirmed = "; " + std::to_string(history.confirmed) + " confirmed";
  }
  std::string tail;
  if (now != nullptr) {
    const LineVerdict verdict = VerdictFor(history, *now);
    if (verdict.dupe) {
      const auto& mode =
          history.mode_on[verdict.dupe_slot * kGroups + static_cast<std::size_t>(verdict.dupe_group)];
      tail = "  DUPE " + std::string(setup.terms.band_name(verdict.dupe_slot)) + " " +
             std::string(Trimmed(mode.data(), mode.size()));
    } else {
      if (verdict.new_band) tail += "  NEW BAND";
      if (verdict.new_mode) tail += "  NEW MODE";
    }
  }
  // Too long: "confirmed" becomes "cfm", the list of bands goes (the verdict says what matters of
  // it), then the time, then the country's name is cut; the verdict stays whole.
  const auto length = [&] {
    return country.size() + 2 + body.size() + when.size() + bands.size() + confirmed.size() + tail.size();
  };
  if (length() > width && !confirmed.empty()) confirmed = "; " + std::to_string(history.confirmed) + " cfm";
  if (length() > width && !tail.empty() && !bands.empty()) bands.resize(bands.find(';'));
  if (length() > width) when.clear();
  if (length() > width) {
    const std::size_t shortest = std::min<std::size_t>(10, country.size());
    country.resize(std::max(shortest, country.size() - std::min(country.size(), length() - width)));
  }
  std::string line = country + ": " + body + when + bands + confirmed;
  if (line.size() + tail.size() > width) line.resize(width - std::min(width, tail.size()));
  return line + tail;
}

}  // namespace duv
