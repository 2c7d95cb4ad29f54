// The award tables as text in 80 columns: the DXCC entities worked and confirmed (overall, per mode
// group, per band), the grid squares per band from 6 m up, the contacts per band and mode group and
// per mode, the entities one by one, and at the end every contact counted only in part.
#pragma once

#include <string>
#include <vector>

#include "awards/award_tally.h"
#include "country/country_table.h"
#include "station/contact_time.h"

namespace duv {

struct AwardHeading {
  std::string log_name;  // as the operator named it
  Zone zone = Zone::Local;
};

// One row of a worked / confirmed count.
struct CountRow {
  std::string label;
  long long worked = 0, confirmed = 0;
};

// DXCC entities: all bands and modes, then each mode group, then each band with a contact.
std::vector<CountRow> DxccRows(const AwardTally& tally);
// Grid squares for each band from 6 m up with a contact.
std::vector<CountRow> GridRows(const AwardTally& tally);

// The first line: the log, its contacts, and the span of their dates in UTC.
std::string HeadingLine(const AwardTally& tally, const AwardHeading& heading);

std::string AwardTablesText(const AwardTally& tally, const CountryTable& countries,
                            const AwardHeading& heading);

}  // namespace duv
