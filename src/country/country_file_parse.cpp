// Reading cty.dat and cty.csv into the table.
#include <algorithm>
#include <bit>
#include <charconv>
#include <string>
#include <unordered_map>

#include "core/fatal_error.h"
#include "core/text.h"
#include "country/country_table.h"

namespace duv {
namespace {

FatalError Unreadable(std::string_view file, std::string_view text, std::size_t at, const std::string& why) {
  const std::size_t line = 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + at, '\n'));
  // The line's own bytes are quoted in `why`: shown escaped, as every message shows outside text.
  return FatalError(Failure::CountryFileLine, file, std::to_string(line) + ": " + why);
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// TrimWhitespace, by hand: the library's search for a set of bytes costs a call a byte, and this
// runs for every item of the file.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

template <typename Number>
std::optional<Number> NumberIn(std::string_view text) {
  text = Trimmed(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

bool IsContinent(std::string_view text) {
  for (std::string_view known : {"AF", "AN", "AS", "EU", "NA", "OC", "SA"})
    if (text == known) return true;
  return false;
}

// The file's longitudes are positive to the west.
double EastLongitude(double west) { return west == 0 ? 0 : -west; }

// The longest prefix or call (with its zone and place marks) and the longest field of an entity's
// line the file may hold: the real file's are under 80 bytes. Past them, the file is refused.
constexpr std::size_t kLongestItem = 128;
constexpr std::size_t kLongestField = 256;

class DatReader {
 public:
  DatReader(std::string_view text, std::vector<CountryEntity>& entities) : text_(text), entities_(entities) {}

  // Each entity in turn: its header, then its aliases to `alias(text, entity's location)`.
  template <typename OnAlias>
  void Read(OnAlias alias) {
    while (SkipSpace()) {
      const std::size_t start = pos_;
      std::string_view fields[8];
      for (std::string_view& field : fields) {
        const std::size_t colon = text_.find(':', pos_);
        if (colon == std::string_view::npos) throw Bad(start, "an entity's line needs 8 fields ended by ':'");
        field = Trimmed(text_.substr(pos_, colon - pos_));
        if (field.size() > kLongestField)
          throw Bad(start, "a field of the entity's line is " + std::to_string(field.size()) +
                               " bytes long, longer than any");
        pos_ = colon + 1;
      }
      const CallLocation where = Header(start, fields);
      const std::size_t end = text_.find(';', pos_);
      if (end == std::string_view::npos) throw Bad(start, "the entity's prefixes are not ended by ';'");
      std::string_view list = text_.substr(pos_, end - pos_);
      pos_ = end + 1;
      while (!list.empty()) {
        std::size_t comma = 0;
        while (comma < list.size() && list[comma] != ',') ++comma;
        const std::string_view item = Trimmed(list.substr(0, comma));
        if (item.size() > kLongestItem)
          throw Bad(static_cast<std::size_t>(item.data() - text_.data()),
                    "a prefix or call of " + std::to_string(item.size()) + " bytes, longer than any");
        if (!item.empty()) alias(item, where, static_cast<std::size_t>(item.data() - text_.data()));
        if (comma == list.size()) break;
        list.remove_prefix(comma + 1);
      }
    }
  }

  FatalError Bad(std::size_t at, const std::string& why) const {
    return Unreadable("cty.dat", text_, at, why);
  }

 private:
  bool SkipSpace() {
    while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
    return pos_ < text_.size();
  }

  // Appends the entity and returns the location its aliases start from. The entity's index is
  // taken from the vector's size before the push, so it names the entry about to be added.
  // fields[6] is not read.
  CallLocation Header(std::size_t at, const std::string_view (&fields)[8]) {
    CountryEntity entity;
    entity.name = fields[0];
    std::string_view prefix = fields[7];
    // A leading '*' marks an entity off the DXCC list. It is cut from the stored prefix, and Parse
    // puts it back when looking up the number in cty.csv.
    if (prefix.starts_with('*')) {
      entity.on_dxcc_list = false;
      prefix.remove_prefix(1);
    }
    entity.prefix = prefix;
    const auto cq = NumberIn<int>(fields[1]);
    const auto itu = NumberIn<int>(fields[2]);
    const auto lat = NumberIn<double>(fields[4]);
    const auto lon = NumberIn<double>(fields[5]);
    if (entity.name.empty() || prefix.empty()) throw Bad(at, "an entity needs a name and a prefix");
    if (!cq || *cq < 1 || *cq > 40) throw Bad(at, "the CQ zone is not a number from 1 to 40");
    if (!itu || *itu < 1 || *itu > 90) throw Bad(at, "the ITU zone is not a number from 1 to 90");
    if (!IsContinent(fields[3])) throw Bad(at, "'" + std::string(fields[3]) + "' is not a continent");
    if (!lat || !lon) throw Bad(at, "the latitude and longitude are not numbers");
    CallLocation where;
    where.entity = static_cast<std::uint32_t>(entities_.size());
    where.cq_zone = *cq;
    where.itu_zone = *itu;
    where.continent = {fields[3][0], fields[3][1]};
    where.latitude = *lat;
    where.longitude = EastLongitude(*lon);
    entities_.push_back(std::move(entity));
    return where;
  }

  std::string_view text_;
  std::vector<CountryEntity>& entities_;
  std::size_t pos_ = 0;
};

// The alias's own overrides, after its call or prefix: (cq) [itu] <lat/lon> {continent} ~offset~.
CallLocation WithOverrides(std::string_view rest, CallLocation where, const DatReader& reader,
                           std::size_t at) {
  // Each pass uses up one bracketed group. With "(5)[8]", the first finds ')' at 2, sets the CQ
  // zone to 5 and leaves "[8]"; the second sets the ITU zone to 8 and leaves nothing.
  while (!rest.empty()) {
    const char open = rest.front();
    const char close = open == '(' ? ')' : open == '[' ? ']' : open == '<' ? '>' : open == '{' ? '}' : '~';
    // The search starts at 1 because '~' closes itself and would otherwise be found at once. An
    // unknown opening character also gets '~' as its close, and the next test refuses it.
    const std::size_t end = rest.find(close, 1);
    if (std::string_view("([<{~").find(open) == std::string_view::npos || end == std::string_view::npos)
      throw reader.Bad(at, "'" + std::string(rest) + "' is not a zone, position or continent");
    const std::string_view value = rest.substr(1, end - 1);
    // Stays true for ~offset~, whose value is skipped unread.
    bool ok = true;
    if (open == '(') {
      const auto cq = NumberIn<int>(value);
      ok = cq && *cq >= 1 && *cq <= 40;
      if (ok) where.cq_zone = *cq;
    } else if (open == '[') {
      const auto itu = NumberIn<int>(value);
      ok = itu && *itu >= 1 && *itu <= 90;
      if (ok) where.itu_zone = *itu;
    } else if (open == '<') {
      // Without a slash the latitude takes the whole value and the longitude is nothing, so the
      // group is refused.
      const std::size_t slash = value.find('/');
      const auto lat = NumberIn<double>(value.substr(0, slash));
      const auto lon =
          slash == std::string_view::npos ? std::nullopt : NumberIn<double>(value.substr(slash + 1));
      ok = lat && lon;
      if (ok) {
        where.latitude = *lat;
        where.longitude = EastLongitude(*lon);
      }
    } else if (open == '{') {
      ok = IsContinent(value);
      if (ok) where.continent = {value[0], value[1]};
    }
    if (!ok) throw reader.Bad(at, "'" + std::string(rest.substr(0, end + 1)) + "' cannot be read");
    rest.remove_prefix(end + 1);
  }
  return where;
}

// cty.csv: "Prefix,Name,DXCC,Continent,CQ,ITU,Lat,Lon,Offset,Prefixes;" per entity.
std::unordered_map<std::string, int> DxccNumbers(std::string_view csv) {
  std::unordered_map<std::string, int> numbers;
  std::size_t at = 0;
  while (at < csv.size()) {
    const std::size_t end = std::min(csv.find('\n', at), csv.size());
    const std::string_view line = Trimmed(csv.substr(at, end - at));
    if (!line.empty()) {
      const std::size_t first = line.find(',');
      const std::size_t second = first == std::string_view::npos ? first : line.find(',', first + 1);
      const std::size_t third = second == std::string_view::npos ? second : line.find(',', second + 1);
      const auto number = third == std::string_view::npos
                              ? std::nullopt
                              : NumberIn<int>(line.substr(second + 1, third - second - 1));
      if (!number || *number < 0)
        throw Unreadable("cty.csv", csv, at, "the third field is not a DXCC number");
      numbers.emplace(std::string(Trimmed(line.substr(0, first))), *number);
    }
    at = end + 1;
  }
  return numbers;
}

}  // namespace

// About 3 bits per byte of the file: a whole country file gets the most, 2^20 bits for its some
// 20,000 exact calls; a smaller file fewer, in proportion, so that as few calls pass it wrongly.
void CountryTable::SizeExactFilter(std::size_t text_size) {
  filter_bits_log2_ = 6;
  while (filter_bits_log2_ < kMostFilterBitsLog2 && (std::size_t{1} << filter_bits_log2_) < text_size * 3)
    ++filter_bits_log2_;
  exact_filter_.assign(std::size_t{1} << (filter_bits_log2_ - 6), 0);
}

CountryTable CountryTable::Parse(std::string_view cty_dat, std::string_view cty_csv) {
  CountryTable table;
  // Room for what a file of this size holds, as a whole country file needs (some 20,000 exact
  // calls and 16,000 prefix nodes in 330 kB), so that neither grows by steps while it is read; a
  // small file gets little.
  table.exact_.reserve(std::min<std::size_t>(1 << 15, cty_dat.size() / 10));
  table.exact_slots_.assign(std::bit_ceil(std::max<std::size_t>(16, 2 * table.exact_.capacity())), 0);
  table.trie_.reserve(std::min<std::size_t>(1 << 14, cty_dat.size() / 20 + 1));
  table.SizeExactFilter(cty_dat.size());
  DatReader reader(cty_dat, table.entities_);
  std::uint32_t last_entity = ~std::uint32_t{0};
  reader.Read([&](std::string_view item, const CallLocation& entity, std::size_t at) {
    if (entity.entity != last_entity) {  // the entity's first alias
      last_entity = entity.entity;
      if (const std::string& own = table.entities_[entity.entity].prefix; own.find('/') == std::string::npos)
        table.main_prefixes_.try_emplace(own, entity);
    }
    const bool exact = item.starts_with('=');
    if (exact) item.remove_prefix(1);
    // The call or prefix in upper case, up to its marks; each item is at most kLongestItem bytes.
    char upper[kLongestItem];
    std::size_t marks = 0;
    for (; marks < item.size(); ++marks) {
      const char c = item[marks];
      if (c == '(' || c == '[' || c == '<' || c == '{' || c == '~') break;
      const char u = UpperByte(c);
      if (!(u >= '0' && u <= '9') && !(u >= 'A' && u <= 'Z') && u != '/')
        throw reader.Bad(at, "'" + std::string(item) + "' is not a prefix or a call");
      upper[marks] = u;
    }
    const std::string_view call(upper, marks);
    if (call.empty()) throw reader.Bad(at, "an empty prefix");
    const CallLocation where =
        marks == item.size() ? entity : WithOverrides(item.substr(marks), entity, reader, at);
    if (exact) {
      table.AddExact(call, where);
    } else {
      table.AddPrefix(call, where);
    }
  });
  if (table.entities_.empty()) throw FatalError(Failure::CountryFileEmpty, "cty.dat", "");
  table.FindStarts();
  table.BuildQuick();

  const auto numbers = DxccNumbers(cty_csv);
  std::unordered_map<int, std::size_t> listed;
  for (std::size_t i = 0; i < table.entities_.size(); ++i) {
    CountryEntity& entity = table.entities_[i];
    const auto number = numbers.find((entity.on_dxcc_list ? "" : "*") + entity.prefix);
    if (number != numbers.end()) entity.dxcc = number->second;
    entity.counts_as = i;
    if (entity.on_dxcc_list && entity.dxcc != 0) listed.emplace(entity.dxcc, i);
  }
  for (CountryEntity& entity : table.entities_) {
    if (entity.on_dxcc_list) continue;
    if (const auto parent = listed.find(entity.dxcc); parent != listed.end())
      entity.counts_as = parent->second;
  }
  return table;
}

}  // namespace duv
