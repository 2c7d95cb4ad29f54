// Everything the award tables and the map show, counted in one pass over the log (a large log in
// parts side by side, added up in record order): the DXCC
// entities worked and confirmed overall, per band and per mode group; the grid squares per band;
// the contacts per band and mode group and per mode; and each contact that could not be counted
// everywhere, with why.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "country/country_table.h"
#include "logstore/contact_record.h"
#include "logstore/file_api.h"
#include "station/award_confirmation.h"
#include "station/contact_time.h"
#include "station/grid_square.h"
#include "station/mode_group.h"

namespace duv {

// Bands are the ADIF band table's, by index; one more place holds the contacts with no band.
inline constexpr std::size_t kBandSlots = 34;
inline constexpr std::size_t kNoBand = kBandSlots - 1;
// The first band of the grid-square award: 6 m, 50 MHz.
inline constexpr double kGridAwardLowestMhz = 50.0;

// Worked and confirmed, one bit per band slot.
struct BandBits {
  std::uint64_t worked = 0;
  std::uint64_t confirmed = 0;
};

struct EntityTally {
  long long contacts = 0;
  bool worked = false, confirmed = false;
  BandBits bands;
  std::uint8_t groups_worked = 0, groups_confirmed = 0;  // one bit per ModeGroup
};

// A contact counted only where it could be.
struct UncountedContact {
  long long record = 0;  // from 1
  std::string callsign;
  std::vector<std::string> why;
};

struct AwardTally {
  long long contacts = 0;
  std::vector<EntityTally> entities;  // by the index of the entity that counts for DXCC
  std::vector<BandBits> squares = std::vector<BandBits>(kGridSquares);
  // Contacts per band slot and mode group, the last column for a mode of no known group.
  std::array<std::array<long long, kModeGroups.size() + 1>, kBandSlots> by_band_and_group{};
  // Contacts per band slot with no card, LoTW or eQSL mark yet.
  std::array<long long, kBandSlots> waiting{};
  std::vector<std::pair<std::string, long long>> by_mode;  // ADIF MODE values, as first met
  std::vector<UncountedContact> uncounted;
  // The first and last contact, in the log's own zone, when any has a date and a time.
  std::optional<Moment> first, last;
};

// `countries` places the callsigns; `marks` says which letters confirm.
AwardTally TallyAwards(std::span<const ContactRecord> records, const CountryTable& countries,
                       const MarkLetters& marks);

struct LogTally {
  AwardTally tally;
  std::size_t stray_bytes = 0;  // a last part shorter than a record, not counted
};

// The log file read once, without its lock and for reading only, a block at a time: the records
// it holds when the reading begins, up to where it ends if it is shortened meanwhile. Throws
// FatalError naming the log and the reason when it cannot be read.
LogTally TallyLogFile(const std::string& path, const CountryTable& countries, const MarkLetters& marks,
                      FileApi& files = PosixFiles());

}  // namespace duv
