#include "station/frequency_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace duv {
namespace {

struct Case {
  double hz;
  const char* text;
};

TEST(FrequencyText, AsManyDecimalsAsFitRoundedAndTrimmed) {
  const Case cases[] = {
      // The bands, from the whole-MHz digits down to as many decimals as the seven characters hold.
      {14'074'000, "14.074"},
      {7'074'500, "7.0745"},
      {144'300'000, "144.3"},
      {1'296'100'000, "1296.1"},
      {10'368'100'000, "10368.1"},
      {3'573'000, "3.573"},
      {50'313'000, "50.313"},
      {28'000'000, "28"},
      // Rounded half up to the last decimal kept.
      {14'074'123, "14.0741"},
      {14'074'150, "14.0742"},
      {14'074'149, "14.0741"},
      {144'174'499, "144.174"},
      {144'174'500, "144.175"},
      {7'074'512.4, "7.07451"},
      {7'999'999.7, "8"},
      {99'999'990, "100"},
      {1'296'999'950, "1297"},
      // Under 1 MHz: the leading zero, then five decimals at most.
      {475'000, "0.475"},
      {136'000, "0.136"},
      {999'999, "1"},
      {5, "0.00001"},
      {15, "0.00002"},
      // Above 99999 MHz a decimal no longer fits: whole MHz, up to seven digits.
      {99'999'900'000, "99999.9"},
      {99'999'950'000, "100000"},
      {122'250'000'000, "122250"},
      {241'000'400'000, "241000"},
      {1'234'567'499'999, "1234567"},
      // No frequency to offer.
      {0, ""},
      {4, ""},
      {-14'074'000, ""},
      {9'999'999'500'000, ""},
      {1e20, ""},
      {std::numeric_limits<double>::quiet_NaN(), ""},
      {std::numeric_limits<double>::infinity(), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FrequencyText(c.hz), c.text) << std::to_string(c.hz) << " Hz";
    EXPECT_LE(FrequencyText(c.hz).size(), 7u);
  }
}

TEST(FrequencyText, AnotherWidthKeepsAsManyDecimalsAsItHolds) {
  EXPECT_EQ(FrequencyText(14'074'321, 10), "14.074321");
  EXPECT_EQ(FrequencyText(14'074'321, 5), "14.07");
  EXPECT_EQ(FrequencyText(14'074'321, 3), "14");
  EXPECT_EQ(FrequencyText(144'300'000, 3), "144");
  EXPECT_EQ(FrequencyText(1'296'100'000, 3), "");
}

// The one formatter as each caller uses it: the form's and the radio check's rounding of the radio's
// exact MHz at widths 7 and 12, and the import's cutting of an ADIF FREQ into the log's 7 characters.
TEST(FitFrequency, EachCallersCasesFromOneFormatter) {
  struct FitCase {
    const char* mhz;
    std::size_t width;
    FrequencyFit fit;
    const char* text;
  };
  const FitCase cases[] = {
      // The form: the radio's hertz as exact MHz, rounded half up into seven characters.
      {"14.074000", 7, FrequencyFit::kRound, "14.074"},
      {"7.074500", 7, FrequencyFit::kRound, "7.0745"},
      {"14.0745005", 7, FrequencyFit::kRound, "14.0745"},
      {"14.074550", 7, FrequencyFit::kRound, "14.0746"},
      {"99.999990", 7, FrequencyFit::kRound, "100"},
      {"10368.100000", 7, FrequencyFit::kRound, "10368.1"},
      {"12345678.000000", 7, FrequencyFit::kRound, ""},
      {"0.000000", 7, FrequencyFit::kRound, ""},
      // The radio check: twelve characters keep every hertz.
      {"14.074123", 12, FrequencyFit::kRound, "14.074123"},
      {"1296.000001", 12, FrequencyFit::kRound, "1296.000001"},
      // The import: a FREQ that fits is kept as written, trailing zeros and all; a longer one loses
      // them before the field cuts it, and is never rounded.
      {"14.0740", 7, FrequencyFit::kCut, "14.0740"},
      {"14.074000", 7, FrequencyFit::kCut, "14.074"},
      {"14.07459", 7, FrequencyFit::kCut, "14.07459"},
      {"144.000000", 7, FrequencyFit::kCut, "144"},
      {"12345678", 7, FrequencyFit::kCut, "12345678"},
  };
  for (const FitCase& c : cases)
    EXPECT_EQ(FitFrequency(c.mhz, c.width, c.fit), c.text)
        << c.mhz << " in " << c.width << (c.fit == FrequencyFit::kRound ? " rounded" : " cut");
}

}  // namespace
}  // namespace duv
