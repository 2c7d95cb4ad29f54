// The grid check's scan writes its two lines once each however many records it reads: the screen
// and the cursor must stand exactly as if every record had written its line. The cursor shows
// where a failure's report begins, so a read that fails after the records of the first read-ahead
// block tells where the scan left it.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "fault_station.h"
#include "logstore/read_ahead.h"

namespace duv::testing {
namespace {

using Call = FaultFiles::Call;

constexpr int kFirstBlock =
    static_cast<int>(ReadAhead::kBlockBytes / 45);  // whole records in the first block read

struct ScanCase {
  const char* name;
  std::function<bool(int)> matches;  // whether record n's grid begins with the key
  int report_row;                    // the row below the line of the first block's last record
};

void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

std::string LogFor(const ScanCase& c, int records) {
  std::string bytes;
  for (int i = 1; i <= records; ++i) {
    bytes += RecordBytes("W" + std::to_string(i), c.matches(i) ? "FN31A" : "EM10");
  }
  return bytes;
}

bool Any(const ScanCase& c, bool matching) {
  for (int i = 1; i <= kFirstBlock; ++i)
    if (c.matches(i) == matching) return true;
  return false;
}

class GridScan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(GridScan, AFailureAfterTheFirstBlockIsReportedBelowTheLastRecordsLine) {
  const ScanCase& c = GetParam();
  FaultStation st(LogFor(c, kFirstBlock + 40));
  st.files.Inject({.call = Call::kReadAt, .error = EIO, .skip = 1});
  ASSERT_EQ(st.Run("3fn31\r"), Failure::DeviceIoError) << st.Screen();
  EXPECT_EQ(st.ReportRow(Failure::DeviceIoError), c.report_row) << st.Screen();
  EXPECT_EQ(st.console.RowText(12).substr(23, 13) == "End of search", Any(c, false)) << st.Screen();
  EXPECT_EQ(st.console.RowText(13).substr(23, 14) == " Found -- FN31", Any(c, true)) << st.Screen();
}

TEST_P(GridScan, AWholeScanShowsEachLineThatSomeRecordWrote) {
  const ScanCase& c = GetParam();
  FaultStation st(LogFor(c, kFirstBlock));
  EXPECT_EQ(st.Run("3fn31\r"), std::nullopt) << st.Screen();
  EXPECT_TRUE(st.keys_ran_out);
  ASSERT_NE(st.console.RowText(18).find("Find more Grids (Y/N)?"), std::string::npos) << st.Screen();
  EXPECT_EQ(st.console.RowText(12).substr(23, 13) == "End of search", Any(c, false)) << st.Screen();
  EXPECT_EQ(st.console.RowText(13).substr(23, 14) == " Found -- FN31", Any(c, true)) << st.Screen();
}

INSTANTIATE_TEST_SUITE_P(Patterns, GridScan,
                         ::testing::Values(ScanCase{"NoneMatch", [](int) { return false; }, 14},
                                           ScanCase{"AllMatch", [](int) { return true; }, 15},
                                           ScanCase{"OnlyTheLastMatches",
                                                    [](int n) { return n == kFirstBlock; }, 15},
                                           ScanCase{"OnlyTheFirstMatches", [](int n) { return n == 1; }, 14},
                                           ScanCase{"AMatchAmongMisses", [](int n) { return n == 2; }, 14},
                                           ScanCase{"AMissAmongMatches", [](int n) { return n != 2; }, 15},
                                           ScanCase{"EveryOtherEndingOnAMatch",
                                                    [](int n) { return n % 2 == kFirstBlock % 2; }, 15},
                                           ScanCase{"EveryOtherEndingOnAMiss",
                                                    [](int n) { return n % 2 != kFirstBlock % 2; }, 14}),
                         [](const ::testing::TestParamInfo<ScanCase>& info) { return info.param.name; });

}  // namespace
}  // namespace duv::testing
