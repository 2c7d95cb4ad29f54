// A callsign's entity: exact calls, the longest prefix, and the forms with a slash.
#include <algorithm>

#include "core/text.h"
#include "country/country_table.h"

namespace duv {
namespace {

// After the call, these say how the station works, not where, though the file lists each as a
// prefix: /LH a lighthouse, not Norway; /AE, /PM extra licence marks. Any single letter after the
// call is a mark too (/P, /M, /R a rover, /J, /L, /N ...): the file's own CALL/letter entries keep
// the home entity, none the letter's. A part after the call that is no listed prefix (/QRP, /BCN,
// /NOT, /YOTA) is a mark by that alone.
bool IsOperatingMark(std::string_view part) {
  static constexpr std::string_view kMarks[] = {"LH", "AE", "PM"};
  if (part.size() == 1 && part[0] >= 'A' && part[0] <= 'Z') return true;
  return std::find(std::begin(kMarks), std::end(kMarks), part) != std::end(kMarks);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }

// The United States issue calls from K, N, W and AA to AL; a call of any of them (KH6, KL7, KP4
// ...) signing a digit is in that call area of the mainland, as every such entry in the file has it.
bool IsUnitedStatesBlock(std::string_view call) {
  if (call.empty()) return false;
  if (call[0] == 'K' || call[0] == 'N' || call[0] == 'W') return true;
  return call.size() > 1 && call[0] == 'A' && call[1] >= 'A' && call[1] <= 'L';
}

// The letters a country's call areas share: the entity's own prefix cut before the digit that
// follows its letters (UA9 -> UA, EA8 -> EA, 9M2 -> 9M, VK9N -> VK). A one-letter stem would name
// another country (A6 -> A), so a letter-and-digit prefix is kept whole: there the digit belongs
// to the country.
std::string_view AreaStem(std::string_view main) {
  main = main.substr(0, main.find('/'));
  for (std::size_t i = 1; i < main.size(); ++i) {
    if (IsDigit(main[i]) && IsLetter(main[i - 1])) return i < 2 ? main : main.substr(0, i);
  }
  return main;
}

// The call's own letters before its area digit (with a leading digit: 9A1ABC -> 9A).
std::string_view OwnStem(std::string_view call) {
  std::size_t i = !call.empty() && IsDigit(call[0]) ? 1 : 0;
  const std::size_t letters = i;
  while (i < call.size() && IsLetter(call[i])) ++i;
  if (i == letters || i >= call.size() || !IsDigit(call[i])) return {};
  return call.substr(0, i);
}

}  // namespace

void CountryTable::AddPrefix(std::string_view prefix, const CallLocation& where) {
  std::size_t node = 0;
  for (char c : prefix) {
    const int symbol = Symbol(c);
    if (trie_[node].next[symbol] == 0) {
      trie_[node].next[symbol] = static_cast<std::int32_t>(trie_.size());
      trie_.emplace_back();
    }
    node = static_cast<std::size_t>(trie_[node].next[symbol]);
  }
  if (trie_[node].location >= 0) return;  // the first entity to name a prefix keeps it
  trie_[node].location = static_cast<std::int32_t>(locations_.size());
  locations_.push_back(where);
}

// Every two-character start: each entity a call without a slash beginning so may be of, by the
// longest prefix on its way, a longer prefix below it, or an exact call.
void CountryTable::FindStarts() {
  std::vector<std::vector<std::int32_t>> exact_entities(kStarts);
  bool odd_exact = false;
  for (const auto& [call, where] : exact_) {
    if (call.find('/') != std::string::npos) continue;  // a call with a slash is always looked up
    if (call.size() < 2 || Symbol(call[0]) < 0 || Symbol(call[1]) < 0) {
      odd_exact = true;
      continue;
    }
    exact_entities[StartIndex(Symbol(call[0]), Symbol(call[1]))].push_back(
        static_cast<std::int32_t>(where.entity));
  }
  if (odd_exact) {  // every start stays kAskLookup, and may be of any entity
    std::vector<std::uint32_t> all(entities_.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::uint32_t>(i);
    std::fill(start_entities_.begin(), start_entities_.end(), all);
    return;
  }
  const auto entity_at = [this](std::size_t node) {
    const std::int32_t location = trie_[node].location;
    return location < 0 ? kNoEntity
                        : static_cast<std::int32_t>(locations_[static_cast<std::size_t>(location)].entity);
  };
  std::vector<std::size_t> met(entities_.size(), 0);  // the start + 1 each entity was last met at
  std::vector<std::size_t> open;
  for (int a = 0; a < kSlash; ++a) {
    for (int b = 0; b < kSlash; ++b) {
      const std::size_t at = StartIndex(a, b);
      // Each entity once, marked as met for this start.
      std::vector<std::uint32_t>& possible = start_entities_[at];
      possible.clear();
      const auto add = [&](std::uint32_t e) {
        if (met[e] == at + 1) return;
        met[e] = at + 1;
        possible.push_back(e);
      };
      const std::int32_t first = trie_[0].next[a];
      std::int32_t entity = first == 0 ? kNoEntity : entity_at(static_cast<std::size_t>(first));
      const std::int32_t second = first == 0 ? 0 : trie_[static_cast<std::size_t>(first)].next[b];
      if (second != 0) {
        if (trie_[static_cast<std::size_t>(second)].location >= 0)
          entity = entity_at(static_cast<std::size_t>(second));
        // The entities of the prefixes below it.
        open.assign(1, static_cast<std::size_t>(second));
        while (!open.empty()) {
          const std::size_t node = open.back();
          open.pop_back();
          for (const std::int32_t next : trie_[node].next) {
            if (next == 0 || next == trie_[node].next[kSlash]) continue;
            if (trie_[static_cast<std::size_t>(next)].location >= 0)
              add(static_cast<std::uint32_t>(entity_at(static_cast<std::size_t>(next))));
            open.push_back(static_cast<std::size_t>(next));
          }
        }
      }
      for (const std::int32_t e : exact_entities[at]) add(static_cast<std::uint32_t>(e));
      if (entity >= 0) add(static_cast<std::uint32_t>(entity));
    }
  }
}

std::vector<char> CountryTable::StartsThatMayBe(const std::vector<char>& wanted) const {
  std::vector<char> may(start_entities_.size(), 0);
  for (std::size_t at = 0; at < may.size(); ++at) {
    for (const std::uint32_t e : start_entities_[at])
      may[at] = may[at] || (e < wanted.size() && wanted[e] != 0);
  }
  return may;
}

std::optional<CallLocation> CountryTable::Exact(std::string_view call) const {
  const std::uint64_t hash = CallHash64(call);
  const std::size_t bit = FilterBit(hash);
  if (((exact_filter_[bit / 64] >> (bit % 64)) & 1) == 0) return std::nullopt;
  if (const ExactCall* found = FindExact(call, hash)) return found->where;
  return std::nullopt;
}

// Open addressing, a step at a time from the hash's low bits (the filter takes its high ones); each
// slot holds its call's place and the hash's high half, so that a call is compared only with one
// that is most likely itself.
std::uint64_t CountryTable::ExactSlot(std::uint64_t hash, std::size_t index) {
  return (hash & 0xFFFFFFFF00000000u) | (index + 1);
}

const CountryTable::ExactCall* CountryTable::FindExact(std::string_view call, std::uint64_t hash) const {
  const std::size_t mask = exact_slots_.size() - 1;
  for (std::size_t at = static_cast<std::size_t>(hash) & mask;; at = (at + 1) & mask) {
    const std::uint64_t slot = exact_slots_[at];
    if (slot == 0) return nullptr;
    const ExactCall& exact = exact_[(slot & 0xFFFFFFFFu) - 1];
    if ((slot ^ hash) >> 32 == 0 && exact.call == call) return &exact;
  }
}

// A call the file lists again keeps its first entry. The table is kept at most half full.
void CountryTable::AddExact(std::string_view call, const CallLocation& where) {
  const std::uint64_t hash = CallHash64(call);
  if (FindExact(call, hash) != nullptr) return;
  const std::size_t bit = FilterBit(hash);
  exact_filter_[bit / 64] |= std::uint64_t{1} << (bit % 64);
  exact_.push_back({std::string(call), where});
  if (2 * exact_.size() > exact_slots_.size()) {
    std::vector<std::uint64_t> larger(2 * exact_slots_.size());
    const std::size_t mask = larger.size() - 1;
    for (std::size_t i = 0; i < exact_.size(); ++i) {
      const std::uint64_t each = CallHash64(exact_[i].call);
      std::size_t at = static_cast<std::size_t>(each) & mask;
      while (larger[at] != 0) at = (at + 1) & mask;
      larger[at] = ExactSlot(each, i);
    }
    exact_slots_ = std::move(larger);
    return;
  }
  const std::size_t mask = exact_slots_.size() - 1;
  std::size_t at = static_cast<std::size_t>(hash) & mask;
  while (exact_slots_[at] != 0) at = (at + 1) & mask;
  exact_slots_[at] = ExactSlot(hash, exact_.size() - 1);
}

// The longest prefix the text begins with. For a whole call, KG4 is Guantanamo Bay only in a
// two-by-two call (KG4AB); the longer KG4 calls are issued in the United States.
CountryTable::Match CountryTable::LongestMatch(std::string_view call, bool whole_call) const {
  Match found;
  std::size_t node = 0;
  for (std::size_t i = 0; i < call.size(); ++i) {
    const int symbol = Symbol(call[i]);
    if (symbol < 0 || trie_[node].next[symbol] == 0) break;
    node = static_cast<std::size_t>(trie_[node].next[symbol]);
    if (trie_[node].location < 0) continue;
    if (whole_call && i + 1 == 3 && call.starts_with("KG4") && call.size() != 5) continue;
    found = {trie_[node].location, i + 1};
  }
  return found;
}

std::optional<CallLocation> CountryTable::LongestPrefix(std::string_view call, bool whole_call) const {
  const Match found = LongestMatch(call, whole_call);
  if (found.location < 0) return std::nullopt;
  return locations_[static_cast<std::size_t>(found.location)];
}

// The part names a place when the file lists it as a prefix, as one of its entries or as an
// entity's own (CE0Y), or lists all of it but a last character where the part holds a digit (W6,
// VE3, C6A): then it is the place, whatever the call beside it.
std::optional<CallLocation> CountryTable::PlaceNamed(std::string_view part) const {
  if (const auto own = main_prefixes_.find(part); own != main_prefixes_.end()) return own->second;
  const auto listed = [this](std::string_view text) {
    std::size_t node = 0;
    for (char c : text) {
      const int symbol = Symbol(c);
      if (symbol < 0 || trie_[node].next[symbol] == 0) return false;
      node = static_cast<std::size_t>(trie_[node].next[symbol]);
    }
    return !text.empty() && trie_[node].location >= 0;
  };
  const bool has_digit = std::any_of(part.begin(), part.end(), IsDigit);
  if (listed(part) || (part.size() > 1 && has_digit && listed(part.substr(0, part.size() - 1))))
    return LongestPrefix(part, false);
  return std::nullopt;
}

// A call signing a call area (EA8ABC/1, UA9ABC/3): the digit takes the place of the call's area
// digit and the prefix so made decides, as most of the file's CALL/digit entries have it. Made
// from the country's shared letters (R1ABC/2 -> UA2, Kaliningrad) and from the call's own letters
// (IW0ABC/9 -> IW9, Sicily), the one that matches the longer listed prefix wins, the country's on
// a tie; when neither names a place, the call keeps its own. The United States' blocks go to the
// mainland's areas. On the file of May 2023 this agrees with 2,104 of its 2,155 CALL/digit
// entries; those left are single calls (RU4SS/9 still European Russia, VK2GEL/9 Lord Howe where
// VK9 is Norfolk), which the file lists and which therefore never reach this rule.
std::optional<CallLocation> CountryTable::InCallArea(std::string_view call, char digit) const {
  const auto home = OfCall(call);
  if (!home) return std::nullopt;
  if (IsUnitedStatesBlock(call)) {
    const char made[] = {'K', digit};
    const auto mainland = LongestPrefix({made, 2}, false);
    return mainland ? mainland : home;
  }
  const auto made_from = [&](std::string_view stem) {
    char text[16];
    if (stem.empty() || stem.size() >= sizeof text) return Match{};
    std::copy(stem.begin(), stem.end(), text);
    text[stem.size()] = digit;
    return LongestMatch({text, stem.size() + 1}, false);
  };
  const Match country = made_from(AreaStem(entities_[home->entity].prefix));
  const Match own = made_from(OwnStem(call));
  const Match best = own.length > country.length ? own : country;
  if (best.location < 0) return home;
  return locations_[static_cast<std::size_t>(best.location)];
}

std::optional<CallLocation> CountryTable::OfCall(std::string_view call) const {
  if (auto exact = Exact(call)) return exact;
  return LongestPrefix(call, true);
}

std::optional<CallLocation> CountryTable::Lookup(std::string_view callsign) const {
  // Trimmed by hand: this runs once a contact, and the library's search for a set of bytes is slow
  // on a text this short.
  const auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!callsign.empty() && is_space(callsign.front())) callsign.remove_prefix(1);
  while (!callsign.empty() && is_space(callsign.back())) callsign.remove_suffix(1);
  const std::string_view trimmed = callsign;
  char buffer[32];
  if (trimmed.size() > sizeof buffer) return LookupUpper(UpperCase(trimmed));
  bool slash = false;
  for (std::size_t i = 0; i < trimmed.size(); ++i) {
    const char c = trimmed[i];
    buffer[i] = UpperByte(c);
    slash = slash || c == '/';
  }
  const std::string_view call(buffer, trimmed.size());
  if (call.empty()) return std::nullopt;
  if (slash) return LookupUpper(call);
  if (auto exact = Exact(call)) return exact;
  return LongestPrefix(call, true);
}

std::optional<CallLocation> CountryTable::LookupUpper(std::string_view call) const {
  if (call.empty()) return std::nullopt;
  if (auto exact = Exact(call)) return exact;
  if (call.find('/') == std::string_view::npos) return LongestPrefix(call, true);

  std::string_view parts[4];
  std::size_t count = 0;
  char area = 0;
  std::string_view rest = call;
  for (bool first = true; !rest.empty(); first = false) {
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    if (part.empty()) continue;
    if (!first && (part == "MM" || part == "AM")) return std::nullopt;
    if (!first && part.size() == 1 && IsDigit(part[0])) {
      area = part[0];
      continue;
    }
    if (!first && IsOperatingMark(part)) continue;
    if (count == std::size(parts)) return std::nullopt;
    parts[count++] = part;
  }
  if (count == 0) return std::nullopt;
  const auto of_home = [&](std::string_view home) { return area ? InCallArea(home, area) : OfCall(home); };
  if (count == 1) return of_home(parts[0]);
  // A call and a shorter part beside it, before or after: a place when the file lists it, else a
  // mark the call goes on without.
  const bool second_shorter = parts[1].size() < parts[0].size();
  const std::string_view shorter = second_shorter ? parts[1] : parts[0];
  const std::string_view longer = second_shorter ? parts[0] : parts[1];
  if (auto place = PlaceNamed(shorter)) return place;
  return of_home(longer);
}

}  // namespace duv
