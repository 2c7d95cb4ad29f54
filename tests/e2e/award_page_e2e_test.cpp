// The award page as duvlog-awards draws it, read back from the PDF: every line of text stays inside a
// 10 mm margin at the paper's foot however long its tables, and the key counts the squares worked
// and not confirmed apart from the confirmed ones.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "logbook_steps.h"
#include "support/subprocess.h"

namespace duv::e2e {
namespace {

constexpr double kPageHeight = 595;  // points, A4 landscape
constexpr double kMargin = 10 / 25.4 * 72;

// A contact on every band from 2200 m to 3 cm, so that the tables run to the page's foot; two grid
// squares on 6 m, one of them confirmed.
std::string EveryBandLog() {
  const char* mhz[] = {"0.1365", "0.475",  "1.850",  "3.600",  "5.350",  "7.100",  "10.120", "14.100",
                       "18.100", "21.100", "24.900", "28.500", "50.100", "70.100", "144.20", "222.10",
                       "432.10", "902.10", "1296.0", "2304.0", "3400.0", "5760.0", "10368"};
  std::string log;
  for (const char* f : mhz) log += ContactRecord("W1AW", "FN31", "03-05-1994", "09:05:07", f, "CW", "N");
  log += ContactRecord("K2XYZ", "FN20", "03-05-1994", "09:15:07", "50.125", "CW", "Y");
  return log;
}

TEST(AwardPage, KeepsEveryLineInsideTheMarginAndCountsWorkedOnlyApart) {
  LogFolder folder(EveryBandLog());
  const auto pdf = folder.dir.path() / "page.pdf";
  const testing::Finished drawn = testing::Run(
      {DUVLOG_AWARDS_BINARY, "--pdf", pdf.string()},
      {.cwd = folder.dir.path(),
       .env = {{"HOME", folder.dir.path().string()}, {"XDG_CONFIG_HOME", folder.dir.path().string()}}});
  ASSERT_EQ(drawn.status, 0) << drawn.err;
  const testing::Finished words = testing::Run({"pdftotext", "-bbox", pdf.string(), "-"});
  ASSERT_EQ(words.status, 0) << words.err;
  const std::regex word(
      R"re(<word xMin="[0-9.]+" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="([0-9.]+)">([^<]*)</word>)re");
  double lowest = 0;
  std::string lowest_word;
  int count = 0;
  for (auto it = std::sregex_iterator(words.out.begin(), words.out.end(), word); it != std::sregex_iterator();
       ++it) {
    ++count;
    const double bottom = std::stod((*it)[2]);
    if (bottom > lowest) {
      lowest = bottom;
      lowest_word = (*it)[3];
    }
  }
  ASSERT_GT(count, 50) << words.out.substr(0, 400);
  EXPECT_LE(lowest, kPageHeight - kMargin)
      << "'" << lowest_word << "' ends " << (kPageHeight - lowest) * 25.4 / 72 << " mm from the paper's foot";
  const testing::Finished text = testing::Run({"pdftotext", pdf.string(), "-"});
  EXPECT_NE(text.out.find("worked only 1"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("confirmed 1"), std::string::npos) << text.out;
}

}  // namespace
}  // namespace duv::e2e
