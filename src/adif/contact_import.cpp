#include "adif/contact_import.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <string_view>
#include <utility>

#include "adif/contact_export.h"
#include "adif/contact_index.h"
#include "core/text.h"
#include "logstore/record_fields.h"
#include "station/confirmation_marks.h"
#include "station/frequency_text.h"

namespace duv {
namespace {

// A field's position here is also its index in the `seen` array of CheckFieldsOnce. That pass
// never lists these names under no_place, so a step that cannot keep one must list it itself, as
// ImportContact does for BAND.
constexpr std::array<std::string_view, 12> kKeptFields = {
    "CALL", "GRIDSQUARE", "QSO_DATE", "TIME_ON",       "FREQ",          "BAND",
    "MODE", "SUBMODE",    "QSL_RCVD", "LOTW_QSL_RCVD", "EQSL_QSL_RCVD", kMarkField};
// The export writes these from the callsign through the country file: nothing of them is lost when
// the log keeps only the callsign.
constexpr std::array<std::string_view, 5> kFromTheCallsign = {"DXCC", "COUNTRY", "CQZ", "ITUZ", "CONT"};

// Space to tilde inclusive: a tab or a line break fails, an empty text passes.
bool IsPrintableAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= ' ' && c <= '~'; });
}

class RecordReader {
 public:
  RecordReader(const AdiRecord& adif, ImportedContact& out) : adif_(adif), out_(out) {}

  // The first field of each name the log keeps, as CheckFieldsOnce meets them.
  void Kept(std::size_t index, const AdiField& field) {
    if (kept_[index] == nullptr) kept_[index] = &field;
  }
  // The first field of that name.
  const AdiField* Find(std::string_view name) const {
    for (std::size_t i = 0; i < kKeptFields.size(); ++i) {
      if (kKeptFields[i] == name) return kept_[i];
    }
    return adif_.Find(name);
  }
  // The value of a field the log keeps, blanks around it dropped; empty when absent.
  std::string_view Value(std::string_view name) const {
    const AdiField* field = Find(name);
    return field ? TrimWhitespace(field->value) : std::string_view{};
  }
  // A value longer than the reader holds cannot be taken: the record is named.
  void CheckWhole(const AdiField& field) {
    if (!field.whole)
      Problem(field.offset, field.name + " is longer than the " + std::to_string(kLongestHeldValue) +
                                " bytes a value may have");
  }
  std::size_t OffsetOf(std::string_view name) const {
    const AdiField* field = Find(name);
    return field ? field->offset : adif_.offset;
  }

  void Problem(std::size_t offset, std::string message) {
    out_.problems.push_back({adif_.number, offset, std::move(message)});
  }

  void Store(const RecordField& field, std::string_view name, std::string_view value) {
    if (!IsPrintableAscii(value)) {
      Problem(OffsetOf(name),
              std::string(name) + " holds a byte outside printable ASCII: \"" + Shown(value) + "\"");
      return;
    }
    if (value.size() > field.width) out_.cut.emplace_back(name);
    StoreField(out_.record, field, value);
    for (char& c : WritableField(out_.record, field)) c = UpperByte(c);
  }

 private:
  const AdiRecord& adif_;
  ImportedContact& out_;
  std::array<const AdiField*, kKeptFields.size()> kept_{};
};

// A positive number of MHz, cut to the field as the new-contact form cuts it; a number whose whole
// MHz do not fit, or that cutting would bring to nothing, cannot be taken.
void StoreFrequency(RecordReader& r, std::string_view freq) {
  if (!FrequencyMhz(freq)) {
    r.Problem(r.OffsetOf("FREQ"), "FREQ \"" + Shown(freq) + "\" is not a positive number of MHz");
    return;
  }
  const std::string mhz = FitFrequency(freq, kMhzField.width, FrequencyFit::kCut);
  const std::string_view whole_mhz = std::string_view(mhz).substr(0, mhz.find('.'));
  if (whole_mhz.size() > kMhzField.width) {
    r.Problem(r.OffsetOf("FREQ"), "FREQ \"" + Shown(freq) + "\" has more whole MHz than the log's " +
                                      std::to_string(kMhzField.width) + " characters hold");
    return;
  }
  if (!FrequencyMhz(std::string_view(mhz).substr(0, kMhzField.width))) {
    r.Problem(r.OffsetOf("FREQ"), "FREQ \"" + Shown(freq) + "\" cut to the log's " +
                                      std::to_string(kMhzField.width) + " characters would be no frequency");
    return;
  }
  r.Store(kMhzField, "FREQ", mhz);
}

void CheckFieldsOnce(const AdiRecord& adif, RecordReader& r, ImportedContact& out) {
  std::array<bool, kKeptFields.size()> seen{};
  for (const AdiField& field : adif.fields) {
    const auto kept = std::find(kKeptFields.begin(), kKeptFields.end(), field.name);
    const bool derived =
        std::find(kFromTheCallsign.begin(), kFromTheCallsign.end(), field.name) != kFromTheCallsign.end();
    if (kept == kKeptFields.end()) {
      if (!derived && (!field.whole || !TrimWhitespace(field.value).empty()))
        out.no_place.push_back(field.name);
      continue;
    }
    r.CheckWhole(field);
    const auto index = static_cast<std::size_t>(kept - kKeptFields.begin());
    r.Kept(index, field);
    if (std::exchange(seen[index], true))
      r.Problem(field.offset, field.name + " appears twice in the record");
  }
}

// The clock's reading of `at` by the offset in force a minute before or after it, where that differs.
void AddOtherReadings(ImportedContact& out, std::time_t at) {
  const std::time_t around[] = {at - kSameContactSeconds, at + kSameContactSeconds};
  std::tm before{}, after{};
  localtime_r(&around[0], &before);
  localtime_r(&around[1], &after);
  // The clocks change at most twice a year: the same offset on both sides is the same offset between.
  if (before.tm_gmtoff == after.tm_gmtoff) return;
  std::tm here{};
  localtime_r(&at, &here);
  for (const std::tm& there : {before, after}) {
    if (there.tm_gmtoff == here.tm_gmtoff) continue;
    const std::time_t shown = at + there.tm_gmtoff;
    std::tm wall{};
    gmtime_r(&shown, &wall);
    ContactRecord other = out.record;
    StoreField(other, kDateField, LogDateText({wall.tm_year + 1900, wall.tm_mon + 1, wall.tm_mday}));
    StoreField(other, kTimeField, LogTimeText({wall.tm_hour, wall.tm_min, wall.tm_sec}));
    out.also_reads_as.push_back(other);
  }
}

// The contact's instant, when the log is in local time and the record has a whole date and time.
std::optional<std::time_t> StoreDateAndTime(RecordReader& r, ImportedContact& out, Zone zone) {
  const std::string_view date_text = r.Value("QSO_DATE"), time_text = r.Value("TIME_ON");
  std::optional<CalendarDate> date;
  std::optional<TimeOfDay> time;
  if (!date_text.empty() && !(date = ParseAdifDate(date_text))) {
    r.Problem(r.OffsetOf("QSO_DATE"),
              "QSO_DATE \"" + Shown(date_text) + "\" is not a date YYYYMMDD from 1930 on");
  }
  if (!time_text.empty() && !(time = ParseAdifTime(time_text))) {
    r.Problem(r.OffsetOf("TIME_ON"), "TIME_ON \"" + Shown(time_text) + "\" is not a time HHMM or HHMMSS");
  }
  if (date && time) {
    const std::optional<std::time_t> at =
        zone == Zone::Local ? std::optional(UtcInstant({*date, *time})) : std::nullopt;
    const Moment moment = at ? LocalMoment(*at) : Moment{*date, *time};
    StoreField(out.record, kDateField, LogDateText(moment.date));
    StoreField(out.record, kTimeField, LogTimeText(moment.time));
    return at;
  }
  const bool one_alone = (date && time_text.empty()) || (time && date_text.empty());
  if (zone == Zone::Local && one_alone) {
    r.Problem(r.OffsetOf(date ? "QSO_DATE" : "TIME_ON"),
              std::string(date ? "QSO_DATE without TIME_ON" : "TIME_ON without QSO_DATE") +
                  " cannot be turned into local time (--zone utc takes it as it stands)");
    return std::nullopt;
  }
  if (date) StoreField(out.record, kDateField, LogDateText(*date));
  if (time) StoreField(out.record, kTimeField, LogTimeText(*time));
  return std::nullopt;
}

// V, verified, is the retired spelling of Y; R (requested) and I (ignore) are not received.
bool Received(std::string_view value) {
  return value.size() == 1 && (UpperByte(value[0]) == 'Y' || UpperByte(value[0]) == 'V');
}

void StoreConfirmation(RecordReader& r, ImportedContact& out, const MarkLetters& letters) {
  if (const auto own = r.Value(kMarkField); !own.empty()) return r.Store(kConfirmedField, kMarkField, own);
  struct Service {
    std::string_view field;
    char mark;
  };
  const Service services[] = {
      {"QSL_RCVD", letters.card}, {"LOTW_QSL_RCVD", letters.lotw}, {"EQSL_QSL_RCVD", letters.eqsl}};
  std::string_view decided;
  for (const auto& [field, mark] : services) {
    if (decided.empty() && Received(r.Value(field))) {
      StoreField(out.record, kConfirmedField, std::string(1, mark));
      decided = field;
    }
  }
  const std::string_view card = r.Value("QSL_RCVD");
  if (decided.empty() && !card.empty()) {
    StoreField(out.record, kConfirmedField, "N");
    if (card.size() == 1 && UpperByte(card[0]) == 'N') decided = "QSL_RCVD";
  }
  // A second confirmation, or a word the log has no letter for, is not kept.
  for (const auto& [field, mark] : services) {
    if (field != decided && !r.Value(field).empty()) out.no_place.emplace_back(field);
  }
}

constexpr std::array<std::string_view, 5> kOperatingMarks = {"/P", "/M", "/A", "/QRP", "/QRPP"};

}  // namespace

std::optional<std::string> CallToFit(std::string_view call, std::string& why) {
  std::string kept = UpperCase(call);
  while (kept.size() > kCallsignField.width) {
    const auto mark = std::find_if(kOperatingMarks.begin(), kOperatingMarks.end(),
                                   [&](std::string_view m) { return std::string_view(kept).ends_with(m); });
    if (mark == kOperatingMarks.end()) {
      why = "the callsign " + Shown(call) + " is longer than the log's " +
            std::to_string(kCallsignField.width) + " characters, and cut it would be another station";
      return std::nullopt;
    }
    kept.resize(kept.size() - mark->size());
  }
  return kept;
}

ImportedContact ImportContact(const AdiRecord& adif, Zone zone, const MarkLetters& letters) {
  ImportedContact out;
  out.file_record = adif.number;
  for (const RecordField& field : kRecordFields) StoreField(out.record, field, "");
  RecordReader r(adif, out);
  CheckFieldsOnce(adif, r, out);

  const std::string_view call = r.Value("CALL");
  if (call.empty()) {
    r.Problem(adif.offset, "the record has no CALL");
  } else if (call.size() <= kCallsignField.width || !IsPrintableAscii(call)) {
    r.Store(kCallsignField, "CALL", call);
  } else if (const auto kept = CallToFit(call, out.refused)) {
    out.call_as_given = UpperCase(call);
    StoreField(out.record, kCallsignField, *kept);
  }
  if (const auto grid = r.Value("GRIDSQUARE"); !grid.empty()) r.Store(kGridField, "GRIDSQUARE", grid);
  const std::optional<std::time_t> instant = StoreDateAndTime(r, out, zone);

  const std::string_view freq = r.Value("FREQ");
  if (!freq.empty())
    StoreFrequency(r, freq);
  else if (!r.Value("BAND").empty())
    out.no_place.emplace_back("BAND");  // only a frequency has a place

  const std::string_view submode = r.Value("SUBMODE");
  if (!submode.empty())
    r.Store(kModeField, "SUBMODE", submode);
  else if (const auto mode = r.Value("MODE"); !mode.empty())
    r.Store(kModeField, "MODE", mode);

  StoreConfirmation(r, out, letters);
  if (instant) AddOtherReadings(out, *instant);
  return out;
}

}  // namespace duv
