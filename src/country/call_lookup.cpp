// A callsign's entity: exact calls, the longest prefix, and the forms with a slash.
#include <algorithm>

#include "core/text.h"
#include "country/country_table.h"

namespace duv {
namespace {

int Symbol(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return 10 + (c - 'A');
  if (c == '/') return 36;
  return -1;
}

// After the call, these say how the station works, not where: the call keeps its entity. /R is a
// rover, not Russia; /A an alternative address, /B a beacon, /LH a lighthouse.
bool IsOperatingMark(std::string_view part) {
  static constexpr std::string_view kMarks[] = {"P", "M", "A", "B", "R", "QRP", "QRPP", "LH", "PM", "AE"};
  if (part.size() == 1 && part[0] >= '0' && part[0] <= '9') return true;  // a call area
  return std::find(std::begin(kMarks), std::end(kMarks), part) != std::end(kMarks);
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

std::size_t CountryTable::FilterBit(std::string_view call) {
  std::uint64_t hash = 14695981039346656037u;  // FNV-1a
  for (char c : call) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
  return static_cast<std::size_t>(hash >> 44) % kFilterBits;
}

std::optional<CallLocation> CountryTable::Exact(std::string_view call) const {
  const std::size_t bit = FilterBit(call);
  if (((exact_filter_[bit / 64] >> (bit % 64)) & 1) == 0) return std::nullopt;
  if (const auto found = exact_.find(call); found != exact_.end()) return found->second;
  return std::nullopt;
}

// The longest prefix the text begins with. For a whole call, KG4 is Guantanamo Bay only in a
// two-by-two call (KG4AB); the longer KG4 calls are issued in the United States.
std::optional<CallLocation> CountryTable::LongestPrefix(std::string_view call, bool whole_call) const {
  std::int32_t found = -1;
  std::size_t node = 0;
  for (std::size_t i = 0; i < call.size(); ++i) {
    const int symbol = Symbol(call[i]);
    if (symbol < 0 || trie_[node].next[symbol] == 0) break;
    node = static_cast<std::size_t>(trie_[node].next[symbol]);
    if (trie_[node].location < 0) continue;
    if (whole_call && i + 1 == 3 && call.starts_with("KG4") && call.size() != 5) continue;
    found = trie_[node].location;
  }
  if (found < 0) return std::nullopt;
  return locations_[static_cast<std::size_t>(found)];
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
    buffer[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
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
  std::string_view rest = call;
  for (bool first = true; !rest.empty(); first = false) {
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    if (part.empty()) continue;
    if (!first && (part == "MM" || part == "AM")) return std::nullopt;
    if (!first && IsOperatingMark(part)) continue;
    if (count == std::size(parts)) return std::nullopt;
    parts[count++] = part;
  }
  if (count == 0) return std::nullopt;
  if (count == 1) return OfCall(parts[0]);
  // A call and a prefix: the shorter is the prefix, wherever it stands.
  const std::string_view prefix = parts[1].size() < parts[0].size() ? parts[1] : parts[0];
  return LongestPrefix(prefix, false);
}

}  // namespace duv
