// The quick answer's table: the starts of a call without a slash that decide its entity, found from
// the prefixes and the exact calls once the file is read.
#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <string>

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

// A call's first sixteen characters in two words, the first character highest, nothing after its
// end: in the order of the calls, and each character at hand. The starts it is asked about are
// shorter.
struct CallKey {
  std::uint64_t high = 0, low = 0;
  static CallKey Of(std::string_view call) {
    CallKey key;
    for (std::size_t i = 0; i < std::min<std::size_t>(call.size(), 16); ++i) {
      const std::uint64_t byte = static_cast<unsigned char>(call[i]);
      (i < 8 ? key.high : key.low) |= byte << (56 - 8 * (i % 8));
    }
    return key;
  }
  char At(std::size_t i) const {
    return i >= 16 ? '\0' : static_cast<char>(((i < 8 ? high : low) >> (56 - 8 * (i % 8))) & 0xFF);
  }
  bool operator<(const CallKey& other) const {
    return high != other.high ? high < other.high : low < other.low;
  }
};

}  // namespace

void CountryTable::BuildQuick() {
  if (entities_.size() >= std::size_t{kQuickEntityMask}) {  // more than a step can name: all to Lookup
    quick_.assign(1, {});
    quick_[0].fill(kQuickAsk);
    BuildFieldStarts({});
    return;
  }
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
  // calls only mend a zone), in order: those that begin with a start are side by side.
  std::vector<std::string> elsewhere;
  for (const auto& [call, where] : exact_) {
    if (call.find('/') != std::string::npos) continue;
    const Match rule = LongestMatch(call, true);
    const std::int32_t by_rule =
        rule.location < 0
            ? kNoEntity
            : static_cast<std::int32_t>(locations_[static_cast<std::size_t>(rule.location)].entity);
    if (by_rule == static_cast<std::int32_t>(where.entity)) continue;
    elsewhere.push_back(call);
    for (const std::size_t bit : ElsewhereBits(call))
      elsewhere_filter_[bit / 64] |= std::uint64_t{1} << (bit % 64);
  }
  std::vector<CallKey> in_order;
  in_order.reserve(elsewhere.size());
  for (const std::string& call : elsewhere) in_order.push_back(CallKey::Of(call));
  std::sort(in_order.begin(), in_order.end());
  // Of those in `range`, which all begin with the start but for its last character, at `depth`,
  // the ones that have `c` there.
  using Range = std::pair<std::size_t, std::size_t>;
  const auto narrowed = [&in_order](Range range, std::size_t depth, char c) {
    const auto from = in_order.begin() + static_cast<std::ptrdiff_t>(range.first);
    const auto to = in_order.begin() + static_cast<std::ptrdiff_t>(range.second);
    const auto first = std::partition_point(from, to, [&](const CallKey& key) { return key.At(depth) < c; });
    const auto last = std::partition_point(first, to, [&](const CallKey& key) { return key.At(depth) == c; });
    return Range{static_cast<std::size_t>(first - in_order.begin()),
                 static_cast<std::size_t>(last - in_order.begin())};
  };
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
  const auto row = [&](const auto& self, std::size_t node, std::int32_t path,
                       Range starting) -> std::int32_t {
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
      const Range below_text = narrowed(starting, text.size() - 1, text.back());
      std::int32_t& step = steps[static_cast<std::size_t>(symbol)];
      step = kQuickAsk;
      if (text.starts_with("KG4")) {
        // left to Lookup
      } else if (all != kMixed) {
        step = decided(all, below_text.first != below_text.second);
      } else if (text.size() < kDeepestStart) {
        step = -self(self, static_cast<std::size_t>(next), child_path, below_text) - 1;
      }
      text.pop_back();
    }
    // The exact call that is the start itself, if any, comes first of those that begin with it.
    const bool listed = starting.first != starting.second && in_order[starting.first].At(text.size()) == '\0';
    steps[kEndOfCall] = text.empty() ? kQuickAsk : decided(path, listed);
    if (text.empty()) {
      quick_[0] = steps;
      return 0;
    }
    const auto [known, fresh] = rows.try_emplace(steps, static_cast<std::int32_t>(quick_.size()));
    if (fresh) quick_.push_back(steps);
    return known->second;
  };
  row(row, 0, kNoEntity, Range{0, in_order.size()});
  BuildFieldStarts(elsewhere);
}

void CountryTable::BuildFieldStarts(const std::vector<std::string>& elsewhere) {
  for (std::size_t c = 0; c < 256; ++c) {
    const int symbol = Symbol(static_cast<char>(c));
    const bool blank = c == ' ';
    field_symbols_[c] = static_cast<std::uint8_t>(blank                            ? kFieldEnd
                                                  : symbol < 0 || symbol == kSlash ? kFieldOther
                                                                                   : symbol);
    field_odd_[c] = blank || (symbol >= 0 && symbol != kSlash) ? 0 : 1;
  }
  // Each start walks the quick answer's rows as QuickEntity does, on a call of at least two
  // characters; a start its first one or two decide fills its whole run of the table at once.
  field_starts_.assign(kFieldSymbols * kFieldSymbols * kFieldSymbols, kFieldAsk);
  // One step from `node` on `symbol` at `depth`: the field's value when the walk ends there, or
  // the row to go on in.
  struct Walk {
    bool ends = true;
    std::uint16_t step = kFieldAsk;
    std::size_t node = 0;
  };
  const auto walk = [this](std::size_t node, std::size_t symbol, std::size_t depth) {
    Walk to;
    if (symbol == kFieldOther || (symbol == kFieldEnd && depth < 2)) return to;
    const std::int32_t next = quick_[node][symbol == kFieldEnd ? kEndOfCall : symbol];
    if (next == kQuickAsk) return to;
    if (next < 0) {
      to.ends = false;
      to.node = static_cast<std::size_t>(-next - 1);
      return to;
    }
    const std::int32_t entity = next & kQuickEntityMask;
    to.step = entity == kQuickEntityMask ? kFieldNoEntity : static_cast<std::uint16_t>(entity);
    if ((next & kQuickCheckExact) != 0) to.step |= kFieldCheckExact;
    return to;
  };
  const auto fill = [this](std::size_t from, std::size_t count, std::uint16_t step) {
    std::fill_n(field_starts_.begin() + static_cast<std::ptrdiff_t>(from), count, step);
  };
  if (entities_.size() >= kFieldFirstRow) return;  // every start asks Lookup
  // The row of each quick answer's row met past the third character, made once.
  std::map<std::size_t, std::uint16_t> row_of;
  const auto deeper = [&](const auto& self, std::size_t node, std::size_t depth) -> std::uint16_t {
    if (depth >= kFieldWidth) return kFieldAsk;
    if (const auto known = row_of.find(node); known != row_of.end()) return known->second;
    const std::size_t made = field_rows_.size() / kFieldSymbols;
    if (made >= std::size_t{kFieldNoEntity - kFieldFirstRow}) return kFieldAsk;
    const auto row = static_cast<std::uint16_t>(kFieldFirstRow + made);
    row_of.emplace(node, row);
    field_rows_.resize(field_rows_.size() + kFieldSymbols, kFieldAsk);
    for (std::size_t c = 0; c < kFieldSymbols; ++c) {
      const Walk next = walk(node, c, depth);
      const std::uint16_t step = next.ends ? next.step : self(self, next.node, depth + 1);
      field_rows_[made * kFieldSymbols + c] = step;
    }
    return row;
  };
  for (std::size_t a = 0; a < kFieldSymbols; ++a) {
    const Walk first = walk(0, a, 0);
    if (first.ends) {
      fill(a * kFieldSymbols * kFieldSymbols, kFieldSymbols * kFieldSymbols, first.step);
      continue;
    }
    for (std::size_t b = 0; b < kFieldSymbols; ++b) {
      const Walk second = walk(first.node, b, 1);
      const std::size_t row = (a * kFieldSymbols + b) * kFieldSymbols;
      if (second.ends) {
        fill(row, kFieldSymbols, second.step);
        continue;
      }
      for (std::size_t c = 0; c < kFieldSymbols; ++c) {
        const Walk third = walk(second.node, c, 2);
        field_starts_[row + c] = third.ends ? third.step : deeper(deeper, third.node, 3);
      }
    }
  }
  for (const std::string& call : elsewhere) {
    if (call.size() > kFieldWidth) continue;  // no field holds it
    char field[kFieldWidth];
    std::fill(std::begin(field), std::end(field), ' ');
    std::copy(call.begin(), call.end(), field);
    std::uint64_t head = 0;
    std::uint16_t tail = 0;
    std::memcpy(&head, field, sizeof head);
    std::memcpy(&tail, field + sizeof head, sizeof tail);
    for (const std::size_t bit : FieldElsewhereBits(head, tail))
      field_filter_[bit / 64] |= std::uint64_t{1} << (bit % 64);
  }
}

// A start the first three characters do not decide: the rows past them, a character at a time, to
// where the call's characters or its end decide it, as QuickEntity decides it.
std::int32_t CountryTable::FieldEntitySlowly(const char (&field)[kFieldWidth], std::uint16_t entity) const {
  for (std::size_t at = 3; entity >= kFieldFirstRow && entity < kFieldNoEntity && at < kFieldWidth; ++at) {
    const std::size_t symbol = field_symbols_[static_cast<unsigned char>(field[at])];
    const std::uint16_t step =
        field_rows_[static_cast<std::size_t>(entity - kFieldFirstRow) * kFieldSymbols + symbol];
    entity = step & kFieldEntityMask;
    if (entity >= kFieldFirstRow && entity < kFieldNoEntity) continue;
    // A call that ends here has nothing but blanks after it in the field.
    if (symbol == kFieldEnd && std::any_of(field + at, field + kFieldWidth, [](char c) { return c != ' '; }))
      return kAskLookup;
    if ((step & kFieldCheckExact) != 0) {
      std::size_t size = kFieldWidth;
      while (field[size - 1] == ' ') --size;  // the call has a character for each row passed
      if (MayBeExactElsewhere(std::string_view(field, size))) return kAskLookup;
    }
  }
  if (entity == kFieldNoEntity) return kNoEntity;
  return entity < kFieldFirstRow ? entity : kAskLookup;
}

}  // namespace duv
