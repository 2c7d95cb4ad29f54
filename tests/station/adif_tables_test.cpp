// The ADIF band and mode tables and the grid locator rule, as the export uses them.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "station/band_table.h"
#include "station/grid_square.h"
#include "station/mode_group.h"
#include "station/mode_table.h"

namespace duv {
namespace {

// Both edges count as inside a band: 0.1357 and 0.1378 are 2190m while 0.1379 is in none, and
// 14.35 is still 20m while 14.351 is not. 54.0 and 54.000001 fall in different bands, so the
// lookup must compare the value unrounded.
TEST(BandTable, EdgesBelongToTheirBandAndGapsToNone) {
  struct Case {
    double mhz;
    const char* band;  // null: in no band
  };
  const Case cases[] = {
      {0.1357, "2190m"},   {0.1378, "2190m"},    {0.1379, nullptr},    {0.475, "630m"},     {0.502, "560m"},
      {1.8, "160m"},       {2.0, "160m"},        {2.001, nullptr},     {3.5, "80m"},        {5.3515, "60m"},
      {7.074, "40m"},      {10.136, "30m"},      {14.0, "20m"},        {14.35, "20m"},      {14.351, nullptr},
      {15.0, nullptr},     {18.1, "17m"},        {21.45, "15m"},       {24.915, "12m"},     {29.7, "10m"},
      {29.71, nullptr},    {40.68, "8m"},        {54.0, "6m"},         {54.000001, "5m"},   {69.9, "5m"},
      {70.2, "4m"},        {144.174, "2m"},      {223.5, "1.25m"},     {432.1, "70cm"},     {903.0, "33cm"},
      {1296.1, "23cm"},    {2320.0, "13cm"},     {3400.1, "9cm"},      {5760.1, "6cm"},     {10368.1, "3cm"},
      {24048.0, "1.25cm"}, {47088.0, "6mm"},     {76032.0, "4mm"},     {122250.0, "2.5mm"}, {134928.0, "2mm"},
      {241920.0, "1mm"},   {7500000.0, "submm"}, {7500001.0, nullptr}, {0.0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mhz);
    const auto band = BandFor(c.mhz);
    if (c.band) {
      ASSERT_TRUE(band.has_value());
      EXPECT_EQ(*band, c.band);
    } else {
      // The dereference runs only when the expectation fails, which is just when there is a band
      // to print.
      EXPECT_FALSE(band.has_value()) << *band;
    }
  }
}

// A strict gap between neighbours is needed because edges are inclusive: if one band's top
// equalled the next one's bottom, that frequency would lie in both.
TEST(BandTable, BandsRunUpwardsWithoutOverlapping) {
  const auto bands = AdifBands();
  // The count pins the table's size. Without it an empty or shortened table would pass the loop
  // below.
  ASSERT_EQ(bands.size(), 33u);
  for (std::size_t i = 0; i < bands.size(); ++i) {
    SCOPED_TRACE(bands[i].name);
    EXPECT_LT(bands[i].lowest_mhz, bands[i].highest_mhz);
    // The first band has no predecessor, and i - 1 would wrap round to a huge index there.
    if (i > 0) {
      EXPECT_LT(bands[i - 1].highest_mhz, bands[i].lowest_mhz);
    }
  }
}

// The lookup ignores case ("lsb") and moves a name that ADIF files as a submode under its parent,
// so FT4 gives mode MFSK with submode FT4.
TEST(ModeTable, StoredModesFindTheirModeAndSubmode) {
  struct Case {
    const char* stored;
    // Says that the stored name filled its field and may have lost its tail, which lets the lookup
    // accept the start of a longer name. With it "PSK3" is taken as PSK31; without it the same
    // text is no mode. A name that is already whole, such as "FST4", still finds itself.
    bool may_be_cut;
    const char* mode;  // null: no ADIF mode
    // An empty string means a mode without a submode. It is null only where mode is null too, and
    // the loop leaves those rows before comparing it with a string.
    const char* submode;
  };
  const Case cases[] = {
      {"CW", false, "CW", ""},
      {"SSB", false, "SSB", ""},
      {"USB", false, "SSB", "USB"},
      {"lsb", false, "SSB", "LSB"},
      {"FT8", false, "FT8", ""},
      {"FT4", false, "MFSK", "FT4"},
      {"JS8", false, "MFSK", "JS8"},
      {"Q65", false, "MFSK", "Q65"},
      {"FST4", true, "MFSK", "FST4"},
      {"PSK", false, "PSK", ""},
      {"RTTY", true, "RTTY", ""},
      {"ASCI", true, "RTTY", "ASCI"},
      {"PCW", false, "CW", "PCW"},
      {"DMR", false, "DIGITALVOICE", "DMR"},
      {"C4FM", true, "DIGITALVOICE", "C4FM"},
      {"JT4A", true, "JT4", "JT4A"},
      {"AM", false, "AM", ""},
      {"fm", false, "FM", ""},
      {"SSTV", true, "SSTV", ""},
      // A full field may hold the start of a longer name.
      {"PSK3", true, "PSK", "PSK31"},
      {"PSK3", false, nullptr, nullptr},
      {"PSK6", true, "PSK", ""},
      {"DSTA", true, "DIGITALVOICE", "DSTAR"},
      {"OLIV", true, "OLIVIA", ""},
      {"CONT", true, "CONTESTI", ""},
      {"VARA", true, "DYNAMIC", ""},
      {"SCAM", true, nullptr, nullptr},  // SCAMP submodes lie under FSK and under MTONE
      {"XYZ", false, nullptr, nullptr},
      {"", false, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + (c.may_be_cut ? " (may be cut)" : ""));
    // A cut name yields only as much as can be told from it: "PSK6" keeps the mode PSK with an
    // empty submode, and "SCAM", which could lie under two modes, yields nothing.
    const std::optional<AdifMode> mode = ModeFor(c.stored, c.may_be_cut);
    if (!c.mode) {
      EXPECT_FALSE(mode.has_value()) << mode->mode;
      continue;
    }
    ASSERT_TRUE(mode.has_value());
    EXPECT_EQ(mode->mode, c.mode);
    EXPECT_EQ(mode->submode, c.submode);
  }
}

// The award's groups and the QSL services' side by side: the picture modes are phone for the award
// but a group of their own for LoTW, and fax is digital for the one and a picture for the other.
TEST(ModeGroups, EachModeInTheAwardsGroupAndTheQslServicesGroup) {
  // The NOSUCH row holds the fallback: a mode that neither grouping knows counts as digital for
  // the award and as DATA for the QSL services, not as an error.
  const struct {
    const char* mode;
    ModeGroup award;
    const char* qsl;
  } cases[] = {
      {"CW", ModeGroup::Cw, "CW"},          {"SSB", ModeGroup::Phone, "PHONE"},
      {"FM", ModeGroup::Phone, "PHONE"},    {"DIGITALVOICE", ModeGroup::Phone, "PHONE"},
      {"SSTV", ModeGroup::Phone, "IMAGE"},  {"ATV", ModeGroup::Phone, "IMAGE"},
      {"FAX", ModeGroup::Digital, "IMAGE"}, {"FT8", ModeGroup::Digital, "DATA"},
      {"RTTY", ModeGroup::Digital, "DATA"}, {"NOSUCH", ModeGroup::Digital, "DATA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(GroupOfAdifMode(c.mode), c.award);
    EXPECT_EQ(QslModeGroup(c.mode), c.qsl);
  }
  EXPECT_EQ(ModeGroupName(ModeGroup::Digital), "DIGITAL");
}

// The export drops blanks in front, raises the letters and keeps at most four characters. A fifth
// character is checked before it is dropped: "FN31P" gives FN31, but "FN31Y" gives nothing because
// subsquare letters end at X. Field letters end at R, which rules out "SN31". A bare field such as
// "FN" is exported as it is, but half a square ("FN3") is not.
TEST(GridLocator, FieldsSquaresAndSubsquares) {
  struct Case {
    const char* stored;
    const char* exported;  // null: no locator
  };
  const Case cases[] = {
      {"FN31", "FN31"},  {"fn31", "FN31"},   {"FN", "FN"},      {"FN31P", "FN31"}, {"fn31x", "FN31"},
      {"FN3", nullptr},  {"FN31Y", nullptr}, {"SN31", nullptr}, {"F131", nullptr}, {"FNAB", nullptr},
      {" FN31", "FN31"}, {"RR99", "RR99"},   {"AA00", "AA00"},  {"F", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    const auto grid = ExportedGrid(c.stored);
    if (c.exported) {
      ASSERT_TRUE(grid.has_value());
      EXPECT_EQ(*grid, c.exported);
    } else {
      EXPECT_FALSE(grid.has_value()) << *grid;
    }
  }
  // Unlike the export, this check takes the longer forms of six and eight characters in either
  // case. Pairs alternate between letters and digits, so an odd length ("FN31PR1") or letters in
  // the fourth pair ("FN31PRAB") fail.
  EXPECT_TRUE(IsGridLocator("FN31pr"));
  EXPECT_TRUE(IsGridLocator("FN31PR12"));
  EXPECT_FALSE(IsGridLocator("FN31PY"));
  EXPECT_FALSE(IsGridLocator("FN31PR1"));
  EXPECT_FALSE(IsGridLocator("FN31PRAB"));
}

}  // namespace
}  // namespace duv
