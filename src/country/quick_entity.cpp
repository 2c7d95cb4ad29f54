// The quick answer's table: the starts of a call without a slash that decide its entity, found from
// the prefixes and the exact calls once the file is read.
#include <array>
#include <map>
#include <string>
#include <unordered_set>

#include "country/country_table.h"

namespace duv {
namespace {

// Below this many characters a start still undecided is left to Lookup: deeper starts are few, and
// each would add a row.
constexpr std::size_t kDeepestStart = 6;

// The entities of a set of prefixes as one value: none yet, one entity, or more than one.
constexpr std::int32_t kEmpty = -3, kMixed = -4;
std::int32_t Merged(std::int32_t a, std::int32_t b) {
  if (a == kEmpty) return b;
  if (b == kEmpty || a == b) return a;
  return kMixed;
}

}  // namespace

void CountryTable::BuildQuick() {
  const auto entity_at = [this](std::size_t node) {
    const std::int32_t location = trie_[node].location;
    return location < 0 ? kEmpty
                        : static_cast<std::int32_t>(locations_[static_cast<std::size_t>(location)].entity);
  };
  // For each node, the entities of the prefixes below it a call without a slash can reach. A child
  // is always made after its parent, so from the last node back each child is done first.
  std::vector<std::int32_t> below(trie_.size(), kEmpty);
  for (std::size_t node = trie_.size(); node-- > 0;) {
    std::int32_t found = kEmpty;
    for (int symbol = 0; symbol < kSlash; ++symbol) {
      const std::int32_t next = trie_[node].next[static_cast<std::size_t>(symbol)];
      if (next == 0) continue;
      const auto child = static_cast<std::size_t>(next);
      found = Merged(found, Merged(entity_at(child), below[child]));
    }
    below[node] = found;
  }

  // The exact calls without a slash whose entity is not the one their prefix gives (most exact
  // calls only mend a zone), and every start of them.
  std::unordered_set<std::string> elsewhere, elsewhere_starts;
  for (const auto& [call, where] : exact_) {
    if (call.find('/') != std::string::npos) continue;
    const Match rule = LongestMatch(call, true);
    const std::int32_t by_rule =
        rule.location < 0
            ? kNoEntity
            : static_cast<std::int32_t>(locations_[static_cast<std::size_t>(rule.location)].entity);
    if (by_rule == static_cast<std::int32_t>(where.entity)) continue;
    elsewhere.insert(call);
    for (std::size_t n = 1; n <= call.size(); ++n) elsewhere_starts.insert(call.substr(0, n));
    for (const std::size_t bit : ElsewhereBits(call))
      elsewhere_filter_[bit / 64] |= std::uint64_t{1} << (bit % 64);
  }
  const auto decided = [](std::int32_t entity, bool check_exact) {
    const std::int32_t value = entity < 0 ? kQuickEntityMask : entity;
    return check_exact ? value | kQuickCheckExact : value;
  };

  // The row for the start `text`, at trie node `node`, where a call ending on it
  // is of `path` (the longest prefix on the way; kNoEntity for none). A start off the trie is always
  // decided. KG4 is Guantanamo Bay only in a call of five characters: its calls are left to Lookup.
  // Rows alike are kept once; row 0 is the first character's.
  quick_.assign(1, {});
  std::map<std::array<std::int32_t, kSymbols>, std::int32_t> rows;
  std::string text;
  const auto row = [&](const auto& self, std::size_t node, std::int32_t path) -> std::int32_t {
    std::array<std::int32_t, kSymbols> steps{};
    for (int symbol = 0; symbol < kSlash; ++symbol) {
      text.push_back(symbol < 10 ? static_cast<char>('0' + symbol) : static_cast<char>('A' + symbol - 10));
      const std::int32_t next = trie_[node].next[static_cast<std::size_t>(symbol)];
      std::int32_t child_path = path, all = path;
      if (next != 0) {
        const auto child = static_cast<std::size_t>(next);
        if (trie_[child].location >= 0) child_path = entity_at(child);
        all = Merged(child_path, below[child]);
      }
      std::int32_t& step = steps[static_cast<std::size_t>(symbol)];
      step = kQuickAsk;
      if (text.starts_with("KG4")) {
        // left to Lookup
      } else if (all != kMixed) {
        step = decided(all, elsewhere_starts.contains(text));
      } else if (text.size() < kDeepestStart) {
        step = -self(self, static_cast<std::size_t>(next), child_path) - 1;
      }
      text.pop_back();
    }
    steps[kEndOfCall] = text.empty() ? kQuickAsk : decided(path, elsewhere.contains(text));
    if (text.empty()) {
      quick_[0] = steps;
      return 0;
    }
    const auto [known, fresh] = rows.try_emplace(steps, static_cast<std::int32_t>(quick_.size()));
    if (fresh) quick_.push_back(steps);
    return known->second;
  };
  row(row, 0, kNoEntity);
}

}  // namespace duv
