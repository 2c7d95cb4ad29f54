// The country file: the DXCC entities (and the other entities the file keeps apart, marked '*'),
// the prefixes and the exact calls that belong to each, and the lookup of a callsign's entity by
// the file's own rules.
//
// cty.dat holds one entity per header line, "Name: CQ: ITU: Continent: Lat: Lon: UTC offset:
// Prefix:", its longitude positive to the west and a '*' before the prefix of an entity that is not
// on the DXCC list, then its aliases, separated by commas and ended by a semicolon: a prefix, or
// '=' and a whole call; each may be followed by its own (CQ zone), [ITU zone], <lat/lon>,
// {continent} and ~UTC offset~. cty.csv gives, per entity prefix, the ADIF DXCC number.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace duv {

struct CountryEntity {
  std::string name;    // "United States of America"
  std::string prefix;  // the file's own prefix: "K", "3D2/c"; without the '*'
  bool on_dxcc_list = true;
  int dxcc = 0;  // the ADIF DXCC number; 0 when cty.csv gives none
  // The entity that counts for DXCC: itself, or for one off the list the listed entity that has
  // its DXCC number (Sicily counts as Italy). Its index in the table.
  std::size_t counts_as = 0;
};

// Where a callsign is: its entity, and the zones, continent and position that hold for it.
struct CallLocation {
  std::uint32_t entity = 0;  // index into CountryTable::entities()
  int cq_zone = 0;
  int itu_zone = 0;
  std::array<char, 2> continent{};  // "NA", "EU", ...
  double latitude = 0;              // degrees, north positive
  double longitude = 0;             // degrees, east positive
  std::string_view Continent() const { return {continent.data(), continent.size()}; }
};

class CountryTable {
 public:
  // The text of cty.dat and of cty.csv; throws FatalError naming the line that cannot be read.
  static CountryTable Parse(std::string_view cty_dat, std::string_view cty_csv);

  // The callsign's location, in any case: an exact call first, then the longest prefix. With a
  // slash, the shorter part before or after the call (PA/DL1ABC, DL1ABC/PA, DL1ABC/W6) gives its
  // entity when the file lists it as a prefix (or lists it but for a last digit); anything else
  // (/P, /QRP, /NOT, /YOTA, any single letter after the call) is an operating mark and the call
  // decides. A call area digit (EA8ABC/1) replaces the call's own; /MM and /AM are at sea or in
  // the air and have none.
  std::optional<CallLocation> Lookup(std::string_view callsign) const;

  // For a scan over many calls: the entity of a call without a slash, given in upper case and
  // trimmed, when its first characters tell it (every prefix and rule below them names one entity)
  // and it is surely no exact call of another entity; kNoEntity when it has none; kAskLookup when
  // only Lookup can tell. A few loads from a table of some tens of kilobytes: much cheaper than
  // Lookup, and it answers for nearly every call.
  static constexpr std::int32_t kNoEntity = -1, kAskLookup = -2;
  std::int32_t QuickEntity(std::string_view upper_call) const {
    if (upper_call.size() < 2) return kAskLookup;
    std::size_t node = 0;
    for (std::size_t i = 0; i <= upper_call.size(); ++i) {
      int symbol = kEndOfCall;
      if (i < upper_call.size()) {
        symbol = Symbol(upper_call[i]);
        if (symbol < 0 || symbol == kSlash) return kAskLookup;
      }
      const std::int32_t step = quick_[node][static_cast<std::size_t>(symbol)];
      if (step == kQuickAsk) return kAskLookup;
      if (step < 0) {
        node = static_cast<std::size_t>(-step - 1);
        continue;
      }
      if ((step & kQuickCheckExact) != 0 && MayBeExactElsewhere(upper_call)) return kAskLookup;
      const std::int32_t entity = step & kQuickEntityMask;
      return entity == kQuickEntityMask ? kNoEntity : entity;
    }
    return kAskLookup;
  }

  // The same for a call as a log holds it, in kFieldWidth bytes filled with blanks after it, by one
  // look at its first three characters for nearly every call: no trimming, and no branch that
  // depends on the call but the rare one to QuickEntity or to kAskLookup.
  static constexpr std::size_t kFieldWidth = 10;
  std::int32_t QuickEntityInField(const char (&field)[kFieldWidth]) const {
    const auto symbol = [this](char c) { return std::size_t{field_symbols_[static_cast<unsigned char>(c)]}; };
    std::uint8_t odd = 0;  // a byte no call holds, a slash or a small letter: Lookup decides
    for (const char c : field) odd |= field_odd_[static_cast<unsigned char>(c)];
    const std::uint16_t step =
        field_starts_[(symbol(field[0]) * kFieldSymbols + symbol(field[1])) * kFieldSymbols +
                      symbol(field[2])];
    std::uint64_t head = 0;
    std::uint16_t tail = 0;
    std::memcpy(&head, field, sizeof head);
    std::memcpy(&tail, field + sizeof head, sizeof tail);
    const auto [a, b] = FieldElsewhereBits(head, tail);
    const bool listed = ((field_filter_[a / 64] >> (a % 64)) & (field_filter_[b / 64] >> (b % 64)) & 1) != 0;
    const std::uint16_t entity = step & kFieldEntityMask;
    const bool exact = listed && (step & kFieldCheckExact) != 0;
    if (entity < kFieldFirstRow && !exact && odd == 0) return entity;
    return odd != 0 || exact ? kAskLookup : FieldEntitySlowly(field, entity);
  }

  // A call's characters, digits and upper case letters, numbered 0 to kCallCharacters - 1; -1 for
  // any other. The index of a start of two of them in StartsThatMayBe.
  static constexpr int kCallCharacters = 36;
  static constexpr int CallCharacter(char c) {
    const int symbol = Symbol(c);
    return symbol == kSlash ? -1 : symbol;
  }
  static constexpr std::size_t StartIndex(int first, int second) {
    return static_cast<std::size_t>(first) * kSymbols + static_cast<std::size_t>(second);
  }
  // For each start, whether a call without a slash beginning so can be of an entity `wanted` flags
  // (one flag per entity): by a prefix at or below the start, or by an exact call.
  std::vector<char> StartsThatMayBe(const std::vector<char>& wanted) const;

  const std::vector<CountryEntity>& entities() const { return entities_; }
  const CountryEntity& entity(std::uint32_t index) const { return entities_[index]; }
  // The entity that counts for DXCC, whose name and number the export writes.
  const CountryEntity& DxccEntity(const CallLocation& where) const {
    return entities_[entities_[where.entity].counts_as];
  }

 private:
  static constexpr int kSymbols = 37;  // 0-9, A-Z, '/'
  static constexpr int kSlash = 36;
  static constexpr std::size_t kStarts = std::size_t{kSymbols} * kSymbols;
  static constexpr int Symbol(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return 10 + (c - 'A');
    if (c == '/') return kSlash;
    return -1;
  }
  struct Node {
    std::array<std::int32_t, kSymbols> next{};  // 0: none (the root is never a child)
    std::int32_t location = -1;                 // index into locations_ when a prefix ends here
  };

  struct Match {
    std::int32_t location = -1;  // index into locations_, or -1
    std::size_t length = 0;      // how much of the text the prefix covers
  };

  void AddPrefix(std::string_view prefix, const CallLocation& where);
  void FindStarts();
  Match LongestMatch(std::string_view call, bool whole_call) const;
  std::optional<CallLocation> PlaceNamed(std::string_view part) const;
  std::optional<CallLocation> InCallArea(std::string_view call, char digit) const;
  std::optional<CallLocation> Exact(std::string_view call) const;
  std::optional<CallLocation> LongestPrefix(std::string_view call, bool whole_call) const;
  std::optional<CallLocation> OfCall(std::string_view call) const;

  std::vector<CountryEntity> entities_;
  std::vector<CallLocation> locations_;
  std::vector<Node> trie_{Node{}};
  // The quick answer's table: one row per start of a call that its characters so far do not decide,
  // row 0 for none yet; in each, per next character and for the call's end (kEndOfCall): the row to
  // go on in (-row - 1), kQuickAsk, or the entity (kQuickEntityMask for none), with
  // kQuickCheckExact when an exact call of another entity begins so.
  static constexpr int kEndOfCall = kSlash;  // a slash never goes on: its place marks the end
  static constexpr std::int32_t kQuickAsk = -1;
  static constexpr std::int32_t kQuickEntityMask = 0xFFFF, kQuickCheckExact = 0x10000;
  std::vector<std::array<std::int32_t, kSymbols>> quick_;
  // Two bits per hash of each exact call without a slash that is of another entity than its prefix
  // gives: some thousands, in a table of 32 KiB that stays in the nearest caches.
  static constexpr int kElsewhereBitsLog = 18;
  std::vector<std::uint64_t> elsewhere_filter_ =
      std::vector<std::uint64_t>((std::size_t{1} << kElsewhereBitsLog) / 64);
  static std::array<std::size_t, 2> ElsewhereBits(std::string_view call) {
    std::uint64_t hash = 14695981039346656037u;  // FNV-1a
    for (char c : call) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
    constexpr std::uint64_t kMask = (std::uint64_t{1} << kElsewhereBitsLog) - 1;
    return {static_cast<std::size_t>(hash >> (64 - kElsewhereBitsLog)),
            static_cast<std::size_t>(hash & kMask)};
  }
  bool MayBeExactElsewhere(std::string_view call) const {
    const auto [a, b] = ElsewhereBits(call);
    return ((elsewhere_filter_[a / 64] >> (a % 64)) & (elsewhere_filter_[b / 64] >> (b % 64)) & 1) != 0;
  }
  void BuildQuick();
  // The quick answer over a field's first three characters (kFieldSymbols each: a call character,
  // kFieldEnd for the blank after a call, kFieldOther for any other byte): the entity, or
  // kFieldNoEntity, kFieldAsk, or the row of field_rows_ to go on in with the next character
  // (kFieldFirstRow and after); with kFieldCheckExact when an exact call of another entity begins
  // so, which field_filter_ holds. A file of kFieldFirstRow entities or more leaves every start to
  // Lookup.
  static constexpr std::size_t kFieldSymbols = 38, kFieldEnd = 36, kFieldOther = 37;
  static constexpr std::uint16_t kFieldEntityMask = 0x7FFF, kFieldCheckExact = 0x8000;
  static constexpr std::uint16_t kFieldFirstRow = 0x4000, kFieldNoEntity = 0x7FFD, kFieldAsk = 0x7FFE;
  std::array<std::uint8_t, 256> field_symbols_{};
  std::array<std::uint8_t, 256> field_odd_{};  // 1 but for a digit, a capital and a blank
  std::vector<std::uint16_t> field_starts_;
  // The rows past the third character, kFieldSymbols steps each, as field_starts_ holds them.
  std::vector<std::uint16_t> field_rows_;
  std::vector<std::uint64_t> field_filter_ =
      std::vector<std::uint64_t>((std::size_t{1} << kElsewhereBitsLog) / 64);
  static std::array<std::size_t, 2> FieldElsewhereBits(std::uint64_t head, std::uint16_t tail) {
    const std::uint64_t mixed = (head ^ (std::uint64_t{tail} * 0xC2B2AE3D27D4EB4Fu)) * 0x9E3779B97F4A7C15u;
    constexpr std::uint64_t kMask = (std::uint64_t{1} << kElsewhereBitsLog) - 1;
    return {static_cast<std::size_t>(mixed >> (64 - kElsewhereBitsLog)),
            static_cast<std::size_t>((mixed >> 20) & kMask)};
  }
  std::int32_t FieldEntitySlowly(const char (&field)[kFieldWidth], std::uint16_t entity) const;
  void BuildFieldStarts(const std::vector<std::string>& elsewhere);
  // Per start, every entity a call without a slash beginning so may be of; empty for none.
  std::vector<std::vector<std::uint32_t>> start_entities_ = std::vector<std::vector<std::uint32_t>>(kStarts);
  struct CallHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view call) const { return std::hash<std::string_view>{}(call); }
  };
  // The exact calls, each as the file first gives it, and their places in an open table by hash:
  // two blocks, not a node of memory for each call.
  struct ExactCall {
    std::string call;
    CallLocation where;
  };
  std::vector<ExactCall> exact_;
  std::vector<std::uint64_t> exact_slots_ = std::vector<std::uint64_t>(16);  // ExactSlot; 0 for none
  static std::uint64_t ExactSlot(std::uint64_t hash, std::size_t index);
  static std::uint64_t CallHash64(std::string_view call) {
    std::uint64_t hash = 14695981039346656037u;  // FNV-1a
    for (char c : call) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
    return hash;
  }
  void AddExact(std::string_view call, const CallLocation& where);
  const ExactCall* FindExact(std::string_view call, std::uint64_t hash) const;
  // Each entity's own prefix (the header's, when it has no '/'), which its entries need not list.
  std::unordered_map<std::string, CallLocation, CallHash, std::equal_to<>> main_prefixes_;
  // One bit per hash of each exact call: most calls are none, and are known not to be without a
  // probe of the map, whose nodes lie all over memory. 2^20 bits for a whole country file, fewer
  // for a small one (SizeExactFilter), so that a small file costs no large block to make.
  static constexpr int kMostFilterBitsLog2 = 20;
  int filter_bits_log2_ = 6;  // one word, empty, until the file is read
  std::vector<std::uint64_t> exact_filter_ = std::vector<std::uint64_t>(1);
  void SizeExactFilter(std::size_t text_size);
  std::size_t FilterBit(std::uint64_t hash) const {
    return static_cast<std::size_t>(hash >> (64 - filter_bits_log2_));
  }
  std::optional<CallLocation> LookupUpper(std::string_view call) const;
};

}  // namespace duv
