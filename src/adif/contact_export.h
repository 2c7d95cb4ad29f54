// One stored contact as ADIF fields: CALL, GRIDSQUARE, QSO_DATE, TIME_ON, FREQ, BAND, MODE, SUBMODE,
// the mark's standard field (QSL_RCVD, LOTW_QSL_RCVD or EQSL_QSL_RCVD) and the mark letter itself
// (APP_DUVLOG_MARK), in that order, a blank mark writing neither; then the callsign's DXCC, COUNTRY,
// CQZ, ITUZ and CONT when a country table is given and knows its entity. A field that cannot be
// written validly is left out, with the reason; one written shorter than the log holds it is named
// as cut.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "adif/adi_field.h"
#include "country/country_table.h"
#include "logstore/contact_record.h"
#include "settings/mark_letters.h"
#include "station/contact_time.h"
#include "station/frequency_text.h"

namespace duv {

struct LeftOutField {
  std::string field;  // the ADIF field's name
  std::string why;
};

struct ExportedContact {
  std::vector<AdiField> fields;
  std::vector<LeftOutField> left_out;
  // No record without a CALL is written: an import, this one's included, refuses it.
  bool record_left_out = false;
  std::vector<LeftOutField> cut;
};

// `zone` is the zone the log's date and time are in; ADIF's are UTC. `at`, for a local time the
// clocks passed twice, is the one of its two instants to write; without it, the earlier.
ExportedContact ExportContact(const ContactRecord& record, Zone zone, const MarkLetters& letters = {},
                              const CountryTable* countries = nullptr,
                              std::optional<std::time_t> at = std::nullopt);

// Each instant the record's local date and time can stand for, earliest first: two in the hour the
// clocks go back, none when either cannot be read.
std::vector<std::time_t> LocalInstantsOf(const ContactRecord& record);

}  // namespace duv
