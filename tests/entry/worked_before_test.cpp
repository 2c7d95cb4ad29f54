// The worked-before line of the new-contact form, on a small log: K1ABC worked on 40m FT8
// (confirmed) and 20m SSB, K1ABC/P on 20m CW, a German station on 15m CW.
#include "entry/worked_before.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/text.h"
#include "country/country_files.h"
#include "entry/new_contact_form.h"
#include "entry/worked_before_terms.h"
#include "logstore/log_store.h"
#include "station/award_confirmation.h"
#include "support/test_station.h"

namespace duv {
namespace {

using testing::RecordBytes;
using testing::TestStation;

// The small country file of the country tests, with Japan added.
constexpr std::string_view kDat =
    "United States of America: 05:  08:  NA:   37.60:    91.87:     5.0:  K:\n"
    "    K,N,W;\n"
    "Fed. Rep. of Germany:     14:  28:  EU:   51.00:   -10.00:    -1.0:  DL:\n"
    "    DL,DA;\n"
    "Japan:                    25:  45:  AS:   36.40:  -138.38:    -9.0:  JA:\n"
    "    JA,JH;\n";
constexpr std::string_view kCsv = "K,United States,291,NA,5,8,1,2,3,K;\nDL,Germany,230,EU,14,28,1,2,3,DL;\n";

std::string Fixture() {
  return RecordBytes("K1ABC", "FN42", "03-01-2026", "12:00:00", "7.074", "FT8", "Y") +
         RecordBytes("DL1ZZZ", "JO62", "03-02-2026", "08:30:00", "21.030", "CW", "N") +
         RecordBytes("K1ABC", "FN42", "03-02-2026", "13:00:00", "14.200", "SSB", "N") +
         RecordBytes("K1ABC/P", "FN43", "03-03-2026", "14:10:00", "14.030", "CW");
}

struct Station : TestStation {
  explicit Station(bool base, const std::string& log = Fixture())
      : TestStation(log), setup{{true, base}, countries, {}, AwardTerms()} {
    ctx.worked_before = &setup;
    console.SetColor(7, 1);
    console.ClearScreen();
  }
  CountryTable countries = CountryTable::Parse(kDat, kCsv);
  WorkedBefore setup;
};

// The answers, then the line on row 6 from column 2 once the callsign is in, and once the mode is.
struct Case {
  const char* call;
  bool base;
  const char* mhz;
  const char* mode;
  const char* after_call;
  const char* after_mode;
  int tones;
};

void Answer(TestStation& st, std::initializer_list<std::string_view> answers) {
  for (std::string_view answer : answers) {
    st.keyboard.Type(answer);
    st.keyboard.Type("\r");
  }
}

// Row 6 from column 2 to 79, its blanks at the end left out; nothing stands in column 1 or 80.
std::string LineOn(const TestStation& st) {
  std::string line = st.TextAt(6, 2, 78);
  EXPECT_EQ(st.TextAt(6, 1, 1) + st.TextAt(6, 80, 1), "  ");
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

TEST(WorkedBefore, TheLineTellsWhatTheLogKnowsOfTheStation) {
  const Case cases[] = {
      // Exact: K1ABC's two contacts; the line as long as the row allows, so the time gives way.
      {"k1abc", false, "14.195", "ssb",
       "United States of America: 2 QSOs, last 03-02-2026 20m SSB N; 40m 20m; 1 cfm",
       "United States of Ameri: 2 QSOs, last 03-02-2026 20m SSB N; 1 cfm  DUPE 20m SSB", 1},
      // Base: K1ABC/P is the same station, and the last of the three.
      {"K1ABC", true, "14.030", "CW",
       "United States of America: 3 QSOs, last 03-03-2026 20m CW -; 40m 20m; 1 cfm",
       "United States of America: 3 QSOs, last 03-03-2026 20m CW -; 1 cfm  DUPE 20m CW", 1},
      {"K1ABC/P", false, "14.030", "CW",
       "United States of America: 1 QSO, last 03-03-2026 14:10 20m CW -; 20m; 0 cfm",
       "United States of America: 1 QSO, last 03-03-2026 20m CW -; 0 cfm  DUPE 20m CW", 1},
      // 40m CW: the station had 40m only in FT8, the country had both: nothing new, no duplicate.
      {"K1ABC/P", true, "7.030", "CW",
       "United States of America: 3 QSOs, last 03-03-2026 20m CW -; 40m 20m; 1 cfm",
       "United States of America: 3 QSOs, last 03-03-2026 20m CW -; 40m 20m; 1 cfm", 0},
      {"W2/K1ABC", true, "3.573", "FT8",
       "United States of America: 3 QSOs, last 03-03-2026 20m CW -; 40m 20m; 1 cfm",
       "United States of America: 3 QSOs, last 03-03-2026 20m CW -; 1 cfm  NEW BAND", 0},
      {"JA1XYZ", false, "14.074", "FT8", "Japan: new station, new country", "Japan: new station, new country",
       1},
      {"W1AW", false, "21.074", "FT8", "United States of America: new station",
       "United States of America: new station  NEW BAND", 0},
      {"W1AW", false, "7.030", "RTTY", "United States of America: new station",
       "United States of America: new station", 0},  // 40m and the digital group are worked
      {"DL2AAA", false, "21.200", "FM", "Fed. Rep. of Germany: new station",
       "Fed. Rep. of Germany: new station  NEW MODE", 0},
      {"DL2AAA", false, "7.200", "USB", "Fed. Rep. of Germany: new station",
       "Fed. Rep. of Germany: new station  NEW BAND  NEW MODE", 0},
      {"Q1XX", false, "14.074", "FT8", "no country: new station", "no country: new station", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.call) + (c.base ? " base" : " exact"));
    Station st(c.base);
    Answer(st, {c.call, "", "", ""});
    EXPECT_THROW(NewContactForm(st.ctx), ScriptExhausted);  // at the MHz prompt
    EXPECT_EQ(LineOn(st), c.after_call) << st.Screen();
    EXPECT_EQ(st.console.CellAt(6, 2), (Cell{static_cast<unsigned char>(c.after_call[0]), 7, false, 1}));
    EXPECT_EQ(st.console.CellAt(6, 79), (Cell{' ', 7, false, 1}));  // in the screen's own colours

    Station again(c.base);
    Answer(again, {c.call, "", "", "", c.mhz, c.mode});
    EXPECT_THROW(NewContactForm(again.ctx), ScriptExhausted);  // at the confirmation mark
    EXPECT_EQ(LineOn(again), c.after_mode) << again.Screen();
    EXPECT_EQ(static_cast<int>(again.speaker.tones.size()), c.tones);
  }
}

TEST(WorkedBefore, TheRadiosFrequencyAndModeCountAsTypedOnes) {
  Station st(false);
  st.ctx.radio = &st.radio;
  st.radio.frequency_hz = 14'205'000;
  st.radio.mode = "USB";
  Answer(st, {"k1abc", "", "", "", "", ""});  // the offered lines taken as they stand
  EXPECT_THROW(NewContactForm(st.ctx), ScriptExhausted);
  EXPECT_TRUE(LineOn(st).ends_with("  DUPE 20m SSB")) << st.Screen();
  EXPECT_EQ(st.speaker.tones.size(), 1u);
}

TEST(WorkedBefore, TheContactIsStoredAsWithoutTheLine) {
  Station st(false);
  Answer(st, {"k1abc", "fn42", "03-04-2026", "10:00:00", "14.195", "ssb", "y"});
  NewContactForm(st.ctx);
  EXPECT_EQ(st.LogBytes(),
            Fixture() + RecordBytes("K1ABC", "FN42", "03-04-2026", "10:00:00", "14.195", "SSB", "Y"));
}

TEST(WorkedBefore, ABaseCallIsTheLongestPart) {
  EXPECT_EQ(BaseCall("K1ABC/P"), "K1ABC");
  EXPECT_EQ(BaseCall("W2/K1ABC"), "K1ABC");
  EXPECT_EQ(BaseCall("VP2E/K1ABC/QRP"), "K1ABC");
  EXPECT_EQ(BaseCall("K1ABC"), "K1ABC");
  EXPECT_EQ(BaseCall("/K1ABC/"), "K1ABC");
  EXPECT_EQ(BaseCall(""), "");
}

// Lower-case calls the editor stored, and calls with a slash, are matched like the rest; a record
// whose start alone does not tell its country is looked up whole.
TEST(WorkedBefore, TheScanMatchesEveryFormTheLogHolds) {
  const std::string log = RecordBytes("k1abc", "", "03-01-2026", "12:00:00", "7.074", "FT8", "L") +
                          RecordBytes("KH6/K1ABC", "", "03-02-2026", "13:00:00", "14.074", "FT8") +
                          RecordBytes("dl1abc/p", "", "03-02-2026", "13:00:00", "28.074", "FT8");
  Station exact(false, log);
  const StationHistory one = ScanForStation(exact.log, exact.setup, "K1ABC");
  EXPECT_EQ(one.contacts, 1);
  EXPECT_EQ(one.confirmed, 1);  // L, a LoTW match, confirms
  Station base(true, log);
  const StationHistory two = ScanForStation(base.log, base.setup, "K1ABC");
  EXPECT_EQ(two.contacts, 2);
  const StationHistory german = ScanForStation(base.log, base.setup, "DA0XYZ");
  EXPECT_TRUE(german.country_worked);
  EXPECT_EQ(german.contacts, 0);
}

// A record as the plain way reads it: its call, the DXCC entity of its country (-1 for none), its
// band slot and mode group (-1 for none).
struct PlainRecord {
  std::string call;
  long long dxcc = -1;
  int band = -1, group = -1;
};

std::vector<PlainRecord> PlainRecords(const std::string& log, const WorkedBefore& setup) {
  std::vector<PlainRecord> records;
  for (std::size_t at = 0; at + kRecordSize <= log.size(); at += kRecordSize) {
    const std::string_view record(log.data() + at, kRecordSize);
    PlainRecord plain{UpperCase(TrimWhitespace(record.substr(0, 10)))};
    if (const auto where = setup.countries.Lookup(record.substr(0, 10)))
      plain.dxcc = static_cast<long long>(setup.countries.entity(where->entity).counts_as);
    const auto band = setup.terms.band_slot(TrimWhitespace(record.substr(33, 7)));
    if (band && *band < kMostBands) plain.band = static_cast<int>(*band);
    const std::string mode = UpperCase(TrimWhitespace(record.substr(40, 4)));
    if (!mode.empty()) plain.group = setup.terms.mode_group(mode, record[43] != ' ').value_or(-1);
    records.push_back(plain);
  }
  return records;
}

// What the scan must find, the plain way: every record's call compared and looked up whole, its
// band and group read from its own text.
StationHistory RecordByRecord(const std::string& log, const std::vector<PlainRecord>& records,
                              const WorkedBefore& setup, std::string_view typed_call) {
  const std::string typed = UpperCase(TrimWhitespace(typed_call)).substr(0, 10);
  const bool base = setup.settings.base_calls;
  const std::string want = base ? std::string(BaseCall(typed)) : typed;
  StationHistory h;
  h.where = setup.countries.Lookup(typed_call);
  const long long ours =
      h.where ? static_cast<long long>(setup.countries.entity(h.where->entity).counts_as) : -2;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const PlainRecord& r = records[i];
    const char* record = log.data() + i * kRecordSize;
    const auto band = static_cast<std::size_t>(r.band);
    const auto group = static_cast<std::size_t>(r.group);
    if (r.dxcc == ours) {
      h.country_worked = true;
      if (r.band >= 0) h.country_bands |= std::uint64_t{1} << band;
      if (r.group >= 0) h.country_groups |= static_cast<std::uint8_t>(1u << group);
    }
    if ((base ? BaseCall(r.call) : std::string_view(r.call)) != want) continue;
    ++h.contacts;
    if (ConfirmsForAwards(record[44], setup.marks)) ++h.confirmed;
    std::memcpy(&h.last, record, kRecordSize);
    if (r.band < 0) continue;
    h.bands |= std::uint64_t{1} << band;
    if (r.group < 0) continue;
    h.groups_on_band[band] |= static_cast<std::uint8_t>(1u << group);
    std::memcpy(h.mode_on[band * kGroups + group].data(), record + 40, 4);
  }
  return h;
}

// The scan passes most records at a look, by their first two characters, or because their band and
// group are ones the country already has. On many small logs of many countries, bands, modes and
// odd calls, where one record may be all a country has on a band, it finds what looking at every
// record finds, for calls of rare and common countries, exact and base.
TEST(WorkedBefore, TheScanFindsWhatLookingAtEveryRecordFinds) {
  const char* calls[] = {
      "K1ABC",     "k1abc",    "K1ABC/P", "W2/K1ABC", "KH6/K1ABC", "K1ABC/MM", "W1AW/4",   "KG4AB",
      "KG4ABC",    "W1AW/KG4", "AA1XX",   "AM1XX",    "NP4A",      "DL1ABC",   "dl1abc/p", "PA/DL1ABC",
      "DL1ABC/W6", "DA0XYZ",   "UA9ABC",  "UA1ABC/3", "EA8ABC",    "EA8ABC/1", "JA1XYZ",   "VK9XX",
      "3D2AG/P",   "3D2ABC",   "IT9ABC",  "G4ABC",    "GM4ABC",    "ZL1ABC",   "VP2EXX",   "ET3AA/YOTA",
      "Q9ZZZ",     "",         "1",       "/",        "K",         "KC4AAA",   "4U1UN",    "PA3XYZ",
  };
  const char* mhz[] = {"7.074", "7.03", "14.074", "14.195", "21.030", "28.5", "3.573", "1.840", "50.313",
                       "145.5", "0", "abc", "", "10.136", "14.0740", "144",
                       // near the bands' edges, where five bytes do not tell the band
                       "18.068", "18.067", "18.0679", "18.06", "14.350", "14.35", "14.3501", "14.351", "10.1",
                       "10.099", "3.4999", "3.5", "29.70", "29.700", "29.701", "14.07 4", "14.07x", "1.9999",
                       "7.3"};
  const char* modes[] = {"FT8", "ft8",   "SSB",  "USB",  "lsb", "CW",   "cw", "RTTY", "FM",
                         "PSK", "PSK31", "JT65", "XXXX", "",    "SSTV", "AM", "FT4",  "MFSK"};
  const char* marks[] = {"Y", "N", "L", "", "E", "y"};
  unsigned long long seed = 0x2545F4914F6CDD1DULL;
  const auto next = [&seed](std::size_t n) {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return static_cast<std::size_t>(seed % n);
  };
  // A few texts of each field are common, so that they repeat within a log.
  const auto pick = [&](const auto& pool) { return pool[next(2) == 0 ? next(3) : next(std::size(pool))]; };
  const CountryTable countries = LoadCountryTable(CountryFolders{});
  for (int round = 0; round < 150; ++round) {
    std::string log;
    for (std::size_t i = 0, n = 10 + next(60); i < n; ++i) {
      std::string call = calls[next(std::size(calls))];
      if (next(3) == 0) {  // a made-up call: one or two letters or a digit, a digit, letters
        call = std::string(1, "KWNAGFDEIJ3V9"[next(13)]);
        if (next(2) != 0) call += "ABCDHLMOPRSTUXZ0"[next(16)];
        call += static_cast<char>('0' + next(10));
        call += std::string(1 + next(3), "ABCXYZ"[next(6)]);
      }
      log += RecordBytes(call, "", "", "", pick(mhz), pick(modes), marks[next(std::size(marks))]);
    }
    TestStation st(log);
    const std::vector<PlainRecord> records = PlainRecords(log, {{true, false}, countries, {}, AwardTerms()});
    for (const bool base : {false, true}) {
      const WorkedBefore setup{{true, base}, countries, {}, AwardTerms()};
      for (int k = 0; k < 4; ++k) {
        // A call of the log as often as one that may not be.
        const std::size_t r = next(records.size());
        const std::string typed = next(2) == 0 ? std::string(TrimWhitespace(log.substr(r * kRecordSize, 10)))
                                               : calls[next(std::size(calls))];
        SCOPED_TRACE("round " + std::to_string(round) + ": " + typed + (base ? " base" : " exact"));
        const StationHistory fast = ScanForStation(st.log, setup, typed);
        const StationHistory plain = RecordByRecord(log, records, setup, typed);
        ASSERT_EQ(fast.where.has_value(), plain.where.has_value());
        if (plain.where) {
          EXPECT_EQ(fast.where->entity, plain.where->entity);
        }
        EXPECT_EQ(fast.contacts, plain.contacts);
        EXPECT_EQ(fast.confirmed, plain.confirmed);
        EXPECT_EQ(std::memcmp(&fast.last, &plain.last, kRecordSize), 0);
        EXPECT_EQ(fast.bands, plain.bands);
        EXPECT_EQ(fast.groups_on_band, plain.groups_on_band);
        EXPECT_EQ(fast.mode_on, plain.mode_on);
        EXPECT_EQ(fast.country_worked, plain.country_worked);
        EXPECT_EQ(fast.country_bands, plain.country_bands);
        EXPECT_EQ(fast.country_groups, plain.country_groups);
      }
    }
  }
}
}  // namespace
}  // namespace duv
