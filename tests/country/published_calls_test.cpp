// Calls other projects test their own country lookups with, placed on the country file the
// hamradio-files package installs. The table assumes that package's cty.dat of 2 May 2023 (its
// "=VER20230502" entry; the test checks it first, so a newer file fails loudly, not subtly).
// Each group names the project and file the calls come from and the data that project assumes;
// where this lookup answers otherwise, the line says why.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "country/country_files.h"
#include "country/country_table.h"
#include "support/scratch_dir.h"

namespace duv {
namespace {

struct PublishedCall {
  std::string_view call;
  std::string_view entity;  // the country file's own entity; empty: none
};

// dh1tw/pyhamtools, test/test_callinfo.py: its lookups on the country file (the cty.plist of the
// day, and Club Log's data for the second half).
constexpr PublishedCall kPyhamtools[] = {
    {"DH1TW", "Fed. Rep. of Germany"},
    {"DH1TW/QRP", "Fed. Rep. of Germany"},
    {"DH1TW/QRPP", "Fed. Rep. of Germany"},
    {"DH1TW/LH", "Fed. Rep. of Germany"},
    {"DH1TW/P", "Fed. Rep. of Germany"},
    {"DH1TW/5", "Fed. Rep. of Germany"},
    {"DH1TW/M", "Fed. Rep. of Germany"},
    {"DH1TW/B", "Fed. Rep. of Germany"},
    {"DH1TW/BCN", "Fed. Rep. of Germany"},
    {"DH1TW/NOT", "Fed. Rep. of Germany"},
    {"DH1TW/UNI", "Fed. Rep. of Germany"},
    {"DH1TW/BUX", "Fed. Rep. of Germany"},
    {"HC2AO/DL", "Fed. Rep. of Germany"},
    {"DL/HC2AO", "Fed. Rep. of Germany"},
    {"9H5A/C6A", "Bahamas"},
    {"C6A/9H5A", "Bahamas"},
    {"VK9DLX/NOT", "Lord Howe Island"},
    {"VK9DLX", "Lord Howe Island"},
    {"VK9DNX", "Norfolk Island"},
    {"VK9DWX", "Willis Island"},
    {"HB9/DH1TW", "Switzerland"},
    {"SM3/DH1TW/P", "Sweden"},
    {"DP44N44T", "Fed. Rep. of Germany"},
    {"8J1H90T", "Japan"},
    {"TI5N5BEK", "Costa Rica"},
    {"7QAA", "Malawi"},
    {"7N1PRD/0", "Japan"},
    {"SV8GXQ/P/QRP", "Greece"},
    {"DH1TW/MM", ""},
    {"DH1TW/AM", ""},
    {"QRM", ""},
    // pyhamtools refuses a call whose home part is a locator; this lookup does not judge the part
    // beside a listed prefix, and OZ is Denmark.
    {"OZ/JO85", "Denmark"},
};

// koarlchen/hamcall, src/call.rs: its tests on Club Log's cty.xml of 2020.
constexpr PublishedCall kHamcall[] = {
    {"W1ABC", "United States of America"},
    {"9A1ABC", "Croatia"},
    {"A71AB", "Qatar"},
    {"LM2T70Y", "Norway"},
    {"UA9ABC", "Asiatic Russia"},
    {"U1ABC", "European Russia"},
    {"SV0ABC/9", "Crete"},
    {"UA0JL/6", "European Russia"},
    {"MM/W1AW", "Scotland"},
    {"F/W1AW", "France"},
    {"CE0Y/W1ABC", "Easter Island"},
    {"W1ABC/CE0Y", "Easter Island"},
    {"RW0A", "Asiatic Russia"},
    {"VE3LYC/KL7", "Alaska"},
    {"AM70URE/8", "Canary Islands"},
    {"EA8VK/URE", "Canary Islands"},
    {"W1AW/AM", ""},
    {"W1AW/P/AM/7", ""},
    {"W1AW/MM/P", ""},
    {"W1AW/P/MM/7", ""},
    {"X5ABC", ""},
    {"X5ABC/P", ""},
    // Club Log reads a single letter after the call as a place (LS4AA/F France, SV1ABC/A Mount
    // Athos); this file's own CALL/F entries (95 of them) all stay home, and Athos is listed
    // call by call, so a single letter after the call is a mark here.
    {"LS4AA/F", "Argentina"},
    {"SV1ABC/A", "Greece"},
    {"SV2/W1AW/A", "Greece"},
    // hamcall refuses a call that begins with no prefix; here X5 is no listed prefix, so it is a
    // mark and W1AW decides.
    {"X5/W1AW", "United States of America"},
};

// rmc47/CamLog, EngineTests/CallsignLookupTests.cs: Club Log's cty.xml of its day.
constexpr PublishedCall kCamLog[] = {
    {"M0VFC", "England"},
    {"G3VFC", "England"},
    {"F1ABC", "France"},
    {"2W1EVJ", "Wales"},
    {"MM/F1ABC", "Scotland"},
    {"M0VFC/DE", "Fed. Rep. of Germany"},
    {"M0VFC/DJ", "Fed. Rep. of Germany"},
    {"HB9/M4A", "Switzerland"},
    {"5J/M4A", "Colombia"},
    {"ms0sdc/p", "Scotland"},
    {"g3vfc/qrp", "England"},
    {"SP1ABC/2", "Poland"},
    {"SP1ABC/2E", "England"},
    {"M1ACB", "England"},
    // CamLog keeps England for /MM; at sea is no entity, here as in pyhamtools and hamcall.
    {"M0VFC/MM", ""},
};

// dk9mbs/tuxlog, tests/test_dxcallinfo.py: its prefix table drawn from the country file.
constexpr PublishedCall kTuxlog[] = {
    {"dk9mbs", "Fed. Rep. of Germany"}, {"dl4ac", "Fed. Rep. of Germany"}, {"EB1RJ", "Spain"},
    {"OZ/EB1RJ/p", "Denmark"},          {"ZS5ZLB/L ", "South Africa"},     {"ZS5ZLB/L", "South Africa"},
};

// tests/logsync_needs_test.py of a logbook synchroniser (its repository unnamed where it was read):
// a cty.csv cut from the country file.
constexpr PublishedCall kLogsync[] = {
    {"W1AW", "United States of America"},
    {"KH0XYZ", "Mariana Islands"},
    {"VK9NA", "Norfolk Island"},
    {"VK2ABC", "Australia"},
    {"MM0ABC", "Scotland"},
    {"M0ABC", "England"},
    {"KH6/W1AW", "Hawaii"},
    {"W1AW/KH6", "Hawaii"},
    {"W1AW/P", "United States of America"},
    {"W1AW/4", "United States of America"},
    {"DL/W1AW", "Fed. Rep. of Germany"},
    {"W1AW/MM", ""},
    {"KG4AB", "Guantanamo Bay"},
    {"KG4ABC", "United States of America"},
    {"3D2ABC", "Fiji"},
    {"AH0AB", "United States of America"},  // an exact call beats its prefix (AH0 is the Marianas)
    {"K2GT", "Hawaii"},                     // an exact call in another entity's row
    {"KG4NE", "Guantanamo Bay"},
    {"", ""},
    // Their cut of the file lists =3D2CCC under Conway Reef; the file of May 2023 lists =3D2CR
    // there, and 3D2CCC is Fiji's by its prefix.
    {"3D2CCC", "Fiji"},
    // Theirs holds =JD1BPS/1 as an exact call (Japan); this file does not, and by the call area rule
    // JD1 with area 1 stays JD1, Ogasawara: the file's one entry of the kind (=JD1BHH/6, Japan)
    // is too few to read a rule from.
    {"JD1BPS/1", "Ogasawara"},
    // They skip the entities off the DXCC list; this lookup keeps them (counting as their DXCC
    // entity, Austria).
    {"4U1VIC", "Vienna Intl Ctr"},
    // They refuse a call with a character no call holds; this lookup reads the call up to it, as the
    // form stores whatever is typed.
    {"W1AW;DROP", "United States of America"},
};

// The calls the lookup was once wrong on, with the file's own entries that show the rule: a part
// that is no listed prefix is a mark (=ET3AA/YOTA, =YT2A/LGT, =ZS5ZLB/L, =YT1S/J, =IK0ATK/N
// stand under the home country), and a call area digit moves the call (EA8 -> EA1, UA9 -> UA3).
constexpr PublishedCall kOnceWrong[] = {
    {"ET3AB/YOTA", "Ethiopia"},
    {"YT2AB/LGT", "Serbia"},
    {"I0ABC/N", "Italy"},
    {"ZS5ABC/L", "South Africa"},
    {"DL1ABC/J", "Fed. Rep. of Germany"},
    {"G4ABC/T", "England"},
    {"EA8ABC/1", "Spain"},
    {"UA9ABC/3", "European Russia"},
    {"EA1ABC/8", "Canary Islands"},
    {"UA3ABC/9", "Asiatic Russia"},
    // Calls the file does not list, each on one of the rules its CALL/digit entries show.
    {"R1ABC/2", "Kaliningrad"},                // Russia's areas share UA: UA2 is Kaliningrad
    {"IW0ABC/9", "Sicily"},                    // the call's own IW9 beats Italy's I9
    {"A61ABC/2", "United Arab Emirates"},      // A6's digit is the country's: A62, not A2 Botswana
    {"KH6ABC/1", "United States of America"},  // the United States' blocks: the mainland's W1
    {"KL7ABC/4", "United States of America"},
    {"VE3ABC/2", "Canada"},
    {"VY2ABC/3", "Canada"},  // VY3 names no place: the call keeps Canada
    {"SV1ABC/5", "Dodecanese"},
    {"9M2ABC/6", "East Malaysia"},
    {"DL1ABC/W6", "United States of America"},  // a listed prefix with a digit is a place
    {"G4ABC/VE3", "Canada"},
};

TEST(PublishedCalls, PlaceAsTheirProjectsExpectOrAsTheFileSays) {
  const CountryTable table = LoadCountryTable(CountryFolders{});
  const auto version = table.Lookup("VER20230502");
  ASSERT_TRUE(version.has_value()) << "the table assumes the country file of 2 May 2023";
  int checked = 0;
  const std::span<const PublishedCall> groups[] = {kPyhamtools, kHamcall, kCamLog,
                                                   kTuxlog,     kLogsync, kOnceWrong};
  for (const auto& group : groups) {
    for (const PublishedCall& c : group) {
      SCOPED_TRACE(std::string(c.call));
      ++checked;
      const auto where = table.Lookup(c.call);
      if (c.entity.empty()) {
        EXPECT_FALSE(where.has_value()) << table.entity(where->entity).name;
        continue;
      }
      ASSERT_TRUE(where.has_value());
      EXPECT_EQ(table.entity(where->entity).name, c.entity);
    }
  }
  EXPECT_GE(checked, 100);
}

}  // namespace
}  // namespace duv

namespace duv {
namespace {

// The call area rule read from the file itself: with its CALL/digit entries taken out, the rule
// alone places those calls as the entries did, but for the few the file lists because no rule
// would (RU4SS/9 still European Russia, VK2GEL/9 Lord Howe where VK9 is Norfolk).
TEST(PublishedCalls, TheCallAreaRuleAgreesWithTheFilesOwnEntries) {
  const std::string dat = testing::ReadFileBytes(std::string(kPackagedCountryFolder) + "/cty.dat");
  const std::string csv = testing::ReadFileBytes(std::string(kPackagedCountryFolder) + "/cty.csv");
  const CountryTable whole = CountryTable::Parse(dat, csv);
  // Each "=CALL/d" entry, with the zones that may follow it, blanked out of the text.
  std::string without = dat;
  std::vector<std::string> calls;
  for (std::size_t at = without.find('='); at != std::string::npos; at = without.find('=', at + 1)) {
    std::size_t end = at + 1;
    while (end < without.size() && without[end] != ',' && without[end] != ';') ++end;
    const std::string item = without.substr(at + 1, end - at - 1);
    const std::size_t marks = std::min(item.find_first_of("([<{~"), item.size());
    const std::string call = item.substr(0, marks);
    if (call.size() < 3 || call[call.size() - 2] != '/' || call.back() < '0' || call.back() > '9') continue;
    if (call.find('/') != call.size() - 2) continue;
    calls.push_back(call);
    // A list never ends with a comma before its ';': the entry's own comma goes with it.
    const bool comma_after = end < without.size() && without[end] == ',';
    without.replace(at, end - at + (comma_after ? 1 : 0), std::string(end - at + (comma_after ? 1 : 0), ' '));
  }
  const CountryTable rule_only = CountryTable::Parse(without, csv);
  int agree = 0;
  for (const std::string& call : calls) {
    const auto listed = whole.Lookup(call);
    const auto ruled = rule_only.Lookup(call);
    ASSERT_TRUE(listed.has_value()) << call;
    if (ruled && whole.entity(listed->entity).name == rule_only.entity(ruled->entity).name) ++agree;
  }
  EXPECT_GT(calls.size(), 2000u);
  // 2,104 of 2,155 on the file of May 2023.
  EXPECT_GE(agree * 100, static_cast<int>(calls.size()) * 97) << agree << " of " << calls.size();
}

}  // namespace
}  // namespace duv
