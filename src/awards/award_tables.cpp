/*
 * Turns an award tally into table rows and into a plain-text report. DxccRows and GridRows count
 * the set bits of entities and squares, one bit to a band slot, and the award page draws the same
 * rows. AwardTablesText lays those out and adds the contacts by band, those waiting, the modes,
 * the entities and the contacts counted in part. The tally is only read, and its entities are
 * matched to the country table by index, so both must follow the same order.
 */
#include "awards/award_tables.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdio>

#include "core/text.h"
#include "station/band_table.h"

namespace duv {
namespace {

std::string BandName(std::size_t slot) {
  return slot == kNoBand ? "no band" : std::string(AdifBands()[slot].name);
}

std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

void AppendPadded(std::string& text, std::string_view part, std::size_t width) {
  text += part;
  if (part.size() < width) text.append(width - part.size(), ' ');
}

// The width is a minimum: a longer number is written whole and pushes the rest of its line to the
// right.
std::string Number(long long n, int width) {
  char text[32];
  std::snprintf(text, sizeof text, "%*lld", width, n);
  return text;
}

std::string CountTable(const std::string& title, const std::vector<CountRow>& rows) {
  std::string text = Padded(title, 40) + "    WORKED  CONFIRMED\n";
  for (const CountRow& row : rows)
    text += "  " + Padded(row.label, 38) + Number(row.worked, 10) + Number(row.confirmed, 11) + "\n";
  return text;
}

std::string DateText(const Moment& when, Zone zone) {
  // The conversion can change the day: 23:30 on the 1st, five hours behind UTC, is dated the 2nd.
  const Moment utc = zone == Zone::Utc ? when : LocalToUtc(when);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", utc.date.year, utc.date.month, utc.date.day);
  return text;
}

bool IsGridAwardBand(std::size_t slot) {
  return slot != kNoBand && AdifBands()[slot].lowest_mhz >= kGridAwardLowestMhz;
}

}  // namespace

std::vector<CountRow> DxccRows(const AwardTally& tally) {
  std::vector<CountRow> rows(1, CountRow{"All bands and modes", 0, 0});
  // The total stays in row 0 and mode group g in row 1 + g, which the counting below relies on;
  // the band rows come after them. An entity whose groups_worked is 101 in binary adds one to rows
  // 1 and 3.
  for (ModeGroup group : kModeGroups) rows.push_back({std::string(ModeGroupName(group)), 0, 0});
  std::array<CountRow, kBandSlots> bands{};
  for (const EntityTally& entity : tally.entities) {
    // Confirmations of an entity not marked as worked are left out as well, so the total's
    // confirmed count cannot exceed its worked count.
    if (!entity.worked) continue;
    ++rows[0].worked;
    rows[0].confirmed += entity.confirmed;
    for (std::size_t g = 0; g < kModeGroups.size(); ++g) {
      rows[1 + g].worked += (entity.groups_worked >> g) & 1;
      rows[1 + g].confirmed += (entity.groups_confirmed >> g) & 1;
    }
    // Stops short of the slot for no band: an entity worked only on unknown bands counts in the
    // total but in no band row.
    for (std::size_t slot = 0; slot < kNoBand; ++slot) {
      bands[slot].worked += (entity.bands.worked >> slot) & 1;
      bands[slot].confirmed += (entity.bands.confirmed >> slot) & 1;
    }
  }
  for (std::size_t slot = 0; slot < kNoBand; ++slot) {
    if (bands[slot].worked == 0) continue;
    bands[slot].label = BandName(slot);
    rows.push_back(bands[slot]);
  }
  return rows;
}

std::vector<CountRow> GridRows(const AwardTally& tally) {
  std::array<CountRow, kBandSlots> bands{};
  // Each square's bits one by one: a square is worked on few bands.
  const auto add = [&bands](std::uint64_t bits, long long CountRow::*count) {
    // bits &= bits - 1 clears the lowest set bit: 1010 counts slot 1, then 1000 counts slot 3,
    // then nothing is left. The no-band bit is cleared beforehand, and the pointer to member lets
    // one loop serve both counts.
    for (bits &= ~(std::uint64_t{1} << kNoBand); bits != 0; bits &= bits - 1)
      ++(bands[static_cast<std::size_t>(std::countr_zero(bits))].*count);
  };
  for (const BandBits& square : tally.squares) {
    add(square.worked, &CountRow::worked);
    add(square.confirmed, &CountRow::confirmed);
  }
  std::vector<CountRow> rows;
  for (std::size_t slot = 0; slot < kNoBand; ++slot) {
    // Every band was counted above; the bands below the award's limit and those without a worked
    // square are dropped here.
    if (!IsGridAwardBand(slot) || bands[slot].worked == 0) continue;
    bands[slot].label = BandName(slot);
    rows.push_back(bands[slot]);
  }
  return rows;
}

std::string HeadingLine(const AwardTally& tally, const AwardHeading& heading) {
  std::string line = "AWARDS: " + Shown(heading.log_name, kShownNameLength) + ", " +
                     std::to_string(tally.contacts) + (tally.contacts == 1 ? " contact" : " contacts");
  if (tally.first && tally.last)
    line +=
        ", " + DateText(*tally.first, heading.zone) + " to " + DateText(*tally.last, heading.zone) + " UTC";
  return line;
}

std::string AwardTablesText(const AwardTally& tally, const CountryTable& countries,
                            const AwardHeading& heading) {
  std::string text = HeadingLine(tally, heading) + "\n\n";
  text += CountTable("DXCC ENTITIES", DxccRows(tally)) + "\n";
  const std::vector<CountRow> grids = GridRows(tally);
  text += CountTable("GRID SQUARES, 6 M AND UP", grids);
  if (grids.empty()) text += "  none\n";
  text += "\n";

  text += Padded("CONTACTS BY BAND", 20) + "        CW     PHONE   DIGITAL     OTHER     TOTAL\n";
  // A total for each mode group, one for OTHER and, in the last place, the sum over them all.
  std::array<long long, kModeGroups.size() + 2> totals{};
  for (std::size_t slot = 0; slot < kBandSlots; ++slot) {
    const auto& row = tally.by_band_and_group[slot];
    long long all = 0;
    for (long long n : row) all += n;
    if (all == 0) continue;
    text += "  " + Padded(BandName(slot), 18);
    for (std::size_t g = 0; g < row.size(); ++g) {
      text += Number(row[g], 10);
      totals[g] += row[g];
    }
    text += Number(all, 10) + "\n";
    totals.back() += all;
  }
  text += "  " + Padded("all bands", 18);
  for (long long n : totals) text += Number(n, 10);
  text += "\n\n";

  text += Padded("WAITING FOR A CONFIRMATION (NO CARD, LOTW OR EQSL)", 68) + "  CONTACTS\n";
  long long waiting = 0;
  for (std::size_t slot = 0; slot < kBandSlots; ++slot) {
    if (tally.waiting[slot] == 0) continue;
    text += "  " + Padded(BandName(slot), 66) + Number(tally.waiting[slot], 10) + "\n";
    waiting += tally.waiting[slot];
  }
  text += "  " + Padded("all bands", 66) + Number(waiting, 10) + "\n\n";

  text += "CONTACTS BY MODE\n";
  std::vector<std::pair<std::string, long long>> modes = tally.by_mode;
  std::sort(modes.begin(), modes.end(), [](const auto& a, const auto& b) {
    // The flag is compared first and false sorts before true, so "?" goes last although its
    // character comes before the letters.
    return std::pair(a.first == "?", a.first) < std::pair(b.first == "?", b.first);  // unknown last
  });
  for (std::size_t i = 0; i < modes.size(); ++i) {
    text +=
        "  " + Padded(modes[i].first == "?" ? "unknown" : modes[i].first, 12) + Number(modes[i].second, 10);
    // Three modes to a line: indexes 2, 5 and 8 end one. The last mode ends its line too, or with
    // four modes the next section would start on the same line.
    text += i % 3 == 2 || i + 1 == modes.size() ? "\n" : "   ";
  }
  if (modes.empty()) text += "  none\n";
  text += "\n";

  text += Padded("DXCC ENTITIES WORKED", 40) + "  CONTACTS  BANDS  CONFIRMED\n";
  // Indexes are sorted rather than entities, since one index leads to both the tally's entry and
  // the country's name.
  std::vector<std::size_t> worked;
  for (std::size_t i = 0; i < tally.entities.size(); ++i)
    if (tally.entities[i].worked) worked.push_back(i);
  std::sort(worked.begin(), worked.end(), [&](std::size_t a, std::size_t b) {
    return countries.entities()[a].name < countries.entities()[b].name;
  });
  for (std::size_t i : worked) {
    const CountryEntity& entity = countries.entities()[i];
    const EntityTally& t = tally.entities[i];
    const std::string number = entity.dxcc ? Number(entity.dxcc, 3) : "  -";
    // The no-band bit is masked out of the count, so an entity worked only on unknown bands shows
    // 0 bands.
    text += "  " + number + "  " + Padded(Shown(entity.name.substr(0, 33), 33), 33) + Number(t.contacts, 10) +
            Number(std::popcount(t.bands.worked & ~(std::uint64_t{1} << kNoBand)), 7) +
            (t.confirmed ? "  confirmed" : "") + "\n";
  }
  if (worked.empty()) text += "  none\n";

  if (!tally.uncounted.empty()) {
    text += "\nCOUNTED IN PART (" + std::to_string(tally.uncounted.size()) +
            (tally.uncounted.size() == 1 ? " contact)\n" : " contacts)\n");
    // Written straight into the text: a large log has many.
    text.reserve(text.size() + tally.uncounted.size() * 64);
    for (const UncountedContact& contact : tally.uncounted) {
      // An offset rather than a pointer, as text may move while it grows. It marks where the
      // current output line starts and is set again at each wrap.
      std::size_t line = text.size();
      text += "  record ";
      char number[24];
      const auto written = std::to_chars(number, number + sizeof number, contact.record);
      AppendPadded(text, std::string_view(number, static_cast<std::size_t>(written.ptr - number)), 8);
      AppendPadded(text, contact.callsign, 11);
      // Usually 28: 9 for "  record ", 8 for the number and 11 for the callsign. A longer callsign
      // moves it, and wrapped lines follow.
      const std::size_t indent = text.size() - line;
      for (std::size_t r = 0; r < contact.why.size(); ++r) {
        const bool more = r + 1 < contact.why.size();
        const std::size_t reason = contact.why[r].size() + (more ? 1 : 0);
        const std::size_t so_far = text.size() - line;
        // With 60 characters so far, a reason of 19 counting its semicolon ends at column 80 and
        // stays; one of 20 wraps. A reason that comes first on its line is not wrapped, however
        // long, as a new line would give it no more room.
        if (so_far > indent && so_far + 1 + reason > 80) {
          text += '\n';
          line = text.size();
          text.append(indent, ' ');
        } else if (so_far > indent) {
          text += ' ';
        }
        text += contact.why[r];
        if (more) text += ';';
      }
      text += '\n';
    }
  }
  return text;
}

}  // namespace duv
