#include "entry/worked_before.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/text.h"
#include "logstore/log_store.h"
#include "logstore/record_scan.h"
#include "station/award_confirmation.h"

namespace duv {
namespace {

constexpr std::size_t kCall = 0, kDate = 15, kTime = 25, kMhz = 33, kMode = 40, kMark = 44;

char Fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string_view Trimmed(const char* field, std::size_t width) {
  std::string_view text(field, width);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  return text;
}

// Whether the call field holds a slash: two overlapping 8-byte words, a byte compare each.
bool HasSlash(const char* call) {
  std::uint64_t a = 0, b = 0;
  std::memcpy(&a, call, 8);
  std::memcpy(&b, call + 2, 8);
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
  const auto has = [](std::uint64_t word) {
    const std::uint64_t x = word ^ (kOnes * '/');
    return ((x - kOnes) & ~x & kHighs) != 0;
  };
  return has(a) || has(b);
}

// A field's bytes as one key, for the memos of bands and modes.
template <std::size_t Width>
std::uint64_t KeyOf(const char* field) {
  std::uint64_t key = 0;
  std::memcpy(&key, field, Width);
  return key;
}

// The band and group of each distinct MHz and mode text met, so that a text is read once a pass.
class TermMemo {
 public:
  explicit TermMemo(const StationTerms& terms) : terms_(terms) {}

  std::optional<std::size_t> Band(const char* mhz) {
    const std::uint64_t key = KeyOf<7>(mhz);
    Slot& slot = bands_[Spread(key)];
    if (!slot.filled || slot.key != key) {
      const auto band = terms_.band_slot(Trimmed(mhz, 7));
      slot = {key, true, band && *band < kMostBands ? static_cast<int>(*band) : -1};
    }
    if (slot.value < 0) return std::nullopt;
    return static_cast<std::size_t>(slot.value);
  }

  std::optional<int> Group(const char* mode) {
    const std::uint64_t key = KeyOf<4>(mode);
    Slot& slot = groups_[Spread(key)];
    if (!slot.filled || slot.key != key) {
      std::string text(Trimmed(mode, 4));
      for (char& c : text) c = Fold(c);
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
  static std::size_t Spread(std::uint64_t key) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 56);
  }
  const StationTerms& terms_;
  std::array<Slot, 256> bands_{};
  std::array<Slot, 256> groups_{};
};

// The call as the log would hold it: upper case, trimmed, cut to the field's width.
std::string FieldCall(std::string_view call) {
  std::string text(TrimWhitespace(call));
  for (char& c : text) c = Fold(c);
  if (text.size() > 10) text.resize(10);
  return text;
}

// Whether the record's call is the station: exact, the whole field; base, its base call.
bool IsStation(const char* call, std::string_view want, bool base) {
  if (!base || !HasSlash(call)) {
    if (Fold(call[0]) != (want.empty() ? ' ' : want[0])) return false;
    for (std::size_t i = 0; i < 10; ++i) {
      const char expected = i < want.size() ? want[i] : ' ';
      if (Fold(call[i]) != expected) return false;
    }
    return true;
  }
  std::string text(Trimmed(call, 10));
  for (char& c : text) c = Fold(c);
  return BaseCall(text) == want;
}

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

  const auto entity_of = [&](const char* call) -> std::int32_t {
    const char a = Fold(call[0]), b = Fold(call[1]);
    if (a != ' ' && b != ' ' && !HasSlash(call)) {
      const std::int32_t start = countries.EntityOfStart(a, b);
      if (start != CountryTable::kAskLookup) return start;
    }
    const auto where = countries.Lookup(std::string_view(call, 10));
    return where ? static_cast<std::int32_t>(where->entity) : CountryTable::kNoEntity;
  };

  VisitRecords(log, 1, log.recordCount(), [&](std::string_view run) {
    const std::size_t count = run.size() / kRecordSize;
    for (std::size_t r = 0; r < count; ++r) {
      const char* record = run.data() + r * kRecordSize;
      const bool station = IsStation(record + kCall, want, base);
      const std::int32_t entity = history.where ? entity_of(record + kCall) : CountryTable::kNoEntity;
      const bool country = entity >= 0 && ours[static_cast<std::size_t>(entity)] != 0;
      if (!station && !country) continue;
      const auto band = memo.Band(record + kMhz);
      const auto group = memo.Group(record + kMode);
      if (country) {
        history.country_worked = true;
        if (band) history.country_bands |= std::uint64_t{1} << *band;
        if (group) history.country_groups |= static_cast<std::uint8_t>(1u << *group);
      }
      if (!station) continue;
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
    }
    return count;
  });
  return history;
}

ThisContact ContactOf(const WorkedBefore& setup, std::string_view mhz_answer, std::string_view mode_answer) {
  // As the form stores them: upper case, cut to the fields' widths.
  char mhz[8] = "       ";
  char mode[5] = "    ";
  const std::string upper_mhz = UpperCase(mhz_answer), upper_mode = UpperCase(mode_answer);
  std::memcpy(mhz, upper_mhz.data(), std::min<std::size_t>(upper_mhz.size(), 7));
  std::memcpy(mode, upper_mode.data(), std::min<std::size_t>(upper_mode.size(), 4));
  ThisContact now;
  if (const auto band = setup.terms.band_slot(Trimmed(mhz, 7)); band && *band < kMostBands) now.band = band;
  if (Trimmed(mode, 4).empty()) return now;
  now.group = setup.terms.mode_group(Trimmed(mode, 4), mode[3] != ' ');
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
      if ((history.bands >> slot & 1u) != 0) bands += " " + std::string(setup.terms.band_name(slot));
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
