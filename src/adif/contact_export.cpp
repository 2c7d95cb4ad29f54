/*
 * Turns one stored contact into ADIF fields and notes why a stored value was left out or
 * shortened. ExportContact takes the record's fields in a fixed order, and the functions it calls
 * check their text through one ContactWriter, which collects fields, omissions and cuts in the
 * same ExportedContact. The callsign must come first, since the test for leaving out the whole
 * record relies on nothing else having been reported yet. A blank grid, frequency, mode or mark is
 * passed over without a note. LocalInstantsOf supplies the instants from which a caller may choose
 * `at`.
 */
#include "adif/contact_export.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <string_view>

#include "adif/adi_parser.h"
#include "core/text.h"
#include "logstore/record_fields.h"
#include "station/band_table.h"
#include "station/confirmation_marks.h"
#include "station/grid_square.h"
#include "station/mode_table.h"

namespace duv {
namespace {

std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted += Shown(text);
  quoted += '"';
  return quoted;
}

class ContactWriter {
 public:
  explicit ContactWriter(ExportedContact& out) : out_(out) {}

  void Add(std::string_view name, std::string_view value) {
    out_.fields.push_back({std::string(name), std::string(value)});
  }
  void LeaveOut(std::string_view name, std::string why) {
    out_.left_out.push_back({std::string(name), std::move(why)});
  }
  void Cut(std::string_view name, std::string why) {
    out_.cut.push_back({std::string(name), std::move(why)});
  }

  // The field's text without the blanks around it; nothing (and the field left out) when it holds a
  // byte ADI text cannot carry.
  std::optional<std::string_view> Text(std::string_view name, std::string_view raw) {
    // The raw bytes are checked before trimming, so a tab at the edge also leaves the field out.
    // unsigned char keeps a byte above 127 from being printed with its sign extended. nullopt
    // means the reason is already noted; an empty text is left for the caller to judge.
    for (unsigned char c : raw) {
      if (c < ' ' || c > '~') {
        char why[64];
        std::snprintf(why, sizeof why, "holds byte 0x%02X, outside ASCII 32 to 126", c);
        LeaveOut(name, why);
        return std::nullopt;
      }
    }
    return TrimBlanks(raw);
  }

 private:
  ExportedContact& out_;
};

void WriteDateAndTime(ContactWriter& w, const ContactRecord& record, Zone zone,
                      std::optional<std::time_t> at) {
  const auto date_text = w.Text("QSO_DATE", FieldBytes(record, kDateField));
  const auto time_text = w.Text("TIME_ON", FieldBytes(record, kTimeField));
  std::optional<CalendarDate> date;
  std::optional<TimeOfDay> time;
  if (date_text) {
    date = ParseLogDate(*date_text);
    if (date_text->empty())
      w.LeaveOut("QSO_DATE", "the date is empty");
    else if (!date)
      w.LeaveOut("QSO_DATE", Quoted(*date_text) + " is not a date mm-dd-yyyy from 1930 on");
  }
  if (time_text) {
    time = ParseLogTime(*time_text);
    if (time_text->empty())
      w.LeaveOut("TIME_ON", "the time is empty");
    else if (!time)
      w.LeaveOut("TIME_ON", Quoted(*time_text) + " is not a time hh:mm:ss");
  }
  // In a UTC log the date and time need no conversion, so one is written even when the other
  // cannot be.
  if (zone == Zone::Utc) {
    if (date) w.Add("QSO_DATE", AdifDateText(*date));
    if (time) w.Add("TIME_ON", AdifTimeText(*time));
    return;
  }
  if (date && time) {
    // The conversion can move the date as well as the hour, which is why both must be readable. An
    // instant chosen by the caller replaces this answer.
    Moment utc = LocalToUtc({*date, *time});
    if (at) {
      std::tm fields{};
      gmtime_r(&*at, &fields);
      // tm counts years from 1900 and months from 0, so 126 and 0 mean January 2026.
      utc = {{fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday},
             {fields.tm_hour, fields.tm_min, fields.tm_sec}};
    }
    w.Add("QSO_DATE", AdifDateText(utc.date));
    w.Add("TIME_ON", AdifTimeText(utc.time));
  } else if (date) {
    // The other half already has its own reason from above; this one explains why the readable
    // half is dropped too.
    w.LeaveOut("QSO_DATE", "a local date cannot be turned into UTC without its time");
  } else if (time) {
    w.LeaveOut("TIME_ON", "a local time cannot be turned into UTC without its date");
  }
}

void WriteFrequency(ContactWriter& w, const ContactRecord& record) {
  const auto text = w.Text("FREQ", FieldBytes(record, kMhzField));
  if (!text || text->empty()) return;
  const std::optional<double> mhz = FrequencyMhz(*text);
  if (!mhz) return w.LeaveOut("FREQ", Quoted(*text) + " is not a number of MHz");
  // The stored text is written as it stands, and stays even when no band holds it; only BAND is
  // then left out.
  w.Add("FREQ", *text);
  if (const auto band = BandFor(*mhz))
    w.Add("BAND", *band);
  else
    w.LeaveOut("BAND", "no ADIF band holds " + std::string(*text) + " MHz");
}

void WriteMode(ContactWriter& w, const ContactRecord& record) {
  const auto text = w.Text("MODE", FieldBytes(record, kModeField));
  if (!text || text->empty()) return;
  // A mode that fills its field may be the start of a longer name the form cut.
  const bool may_be_cut = FieldBytes(record, kModeField).back() != ' ';
  const std::optional<AdifMode> mode = ModeFor(*text, may_be_cut);
  if (!mode) return w.LeaveOut("MODE", Quoted(*text) + " is not an ADIF mode or submode");
  w.Add("MODE", mode->mode);
  // ImportContact takes SUBMODE before MODE, so the narrower name is the one that returns to the
  // log.
  if (!mode->submode.empty()) w.Add("SUBMODE", mode->submode);
}

void WriteMark(ContactWriter& w, const ContactRecord& record, const MarkLetters& letters) {
  const std::string_view mark = FieldBytes(record, kConfirmedField);
  const auto text = w.Text(kMarkField, mark);
  if (!text || text->empty()) return;
  const MarkAsAdif standard = StandardMarkField(mark[0], letters);
  if (!standard.field.empty()) w.Add(standard.field, standard.value);
  // The letter is written even beside a standard field: the import looks at it first, so the mark
  // itself returns whichever letters are set.
  w.Add(kMarkField, *text);
}

// Nothing of these is stored in the log: they follow from the callsign, through the country file.
void WriteCountry(ContactWriter& w, const ContactRecord& record, const CountryTable& countries) {
  const std::string_view call = TrimBlanks(FieldBytes(record, kCallsignField));
  const std::optional<CallLocation> where = countries.Lookup(call);
  if (!where) return;
  const CountryEntity& entity = countries.DxccEntity(*where);
  // An entity number of 0 writes no DXCC, while name, zones and continent still go out. The zones
  // come from the lookup of this call, not from the entity.
  if (entity.dxcc != 0) w.Add("DXCC", std::to_string(entity.dxcc));
  w.Add("COUNTRY", entity.name);
  w.Add("CQZ", std::to_string(where->cq_zone));
  w.Add("ITUZ", std::to_string(where->itu_zone));
  w.Add("CONT", where->Continent());
}

}  // namespace

std::vector<std::time_t> LocalInstantsOf(const ContactRecord& record) {
  const auto date = ParseLogDate(FieldBytes(record, kDateField));
  const auto time = ParseLogTime(FieldBytes(record, kTimeField));
  if (!date || !time) return {};
  return LocalInstants({*date, *time});
}

ExportedContact ExportContact(const ContactRecord& record, Zone zone, const MarkLetters& letters,
                              const CountryTable* countries, std::optional<std::time_t> at) {
  ExportedContact out;
  ContactWriter w(out);
  if (const auto call = w.Text("CALL", FieldBytes(record, kCallsignField))) {
    if (call->empty())
      w.LeaveOut("CALL", "the callsign is empty");
    else
      w.Add("CALL", *call);
  }
  // Only CALL has been tried so far, so an entry here is its own, and back() is that entry. The
  // remaining fields are still gathered, so the caller must heed record_left_out.
  if (!out.left_out.empty()) {
    out.record_left_out = true;
    out.left_out.back().why += "; the whole record was left out";
  }
  if (const auto grid = w.Text("GRIDSQUARE", FieldBytes(record, kGridField)); grid && !grid->empty()) {
    if (const auto locator = ExportedGrid(*grid)) {
      w.Add("GRIDSQUARE", *locator);
      // A shorter locator means the log held a cut one: JO62Q, five characters, goes out as JO62
      // and is noted as cut.
      if (locator->size() < grid->size())
        w.Cut("GRIDSQUARE", Quoted(*grid) +
                                " is a six-character locator the log cut to five; written as its square " +
                                *locator);
    } else {
      w.LeaveOut("GRIDSQUARE", Quoted(*grid) + " is not a grid locator");
    }
  }
  WriteDateAndTime(w, record, zone, at);
  WriteFrequency(w, record);
  WriteMode(w, record);
  WriteMark(w, record, letters);
  if (countries) WriteCountry(w, record, *countries);
  return out;
}

}  // namespace duv
