// The one table of the failures: the fatal report's short text and the words on standard error.
#include "core/failure.h"

#include <gtest/gtest.h>

#include <string>

namespace duv {
namespace {

TEST(Failure, EachHasItsReportAndItsWordsAndOnlyAPrintersTakeThePrintersAccount) {
  const struct {
    Failure failure;
    const char* report;
    const char* words_begin;
    bool device;
  } cases[] = {
      {Failure::DiskFull, "Disk full", "record.dat cannot grow", false},
      {Failure::LogInUse, "Permission denied", "record.dat is in use by a logbook", false},
      {Failure::LogHeldTooLong, "Permission denied", "another program held the end", false},
      {Failure::PathFileAccessError, "Path/File access error", "record.dat cannot be used", false},
      {Failure::DeviceTimeout, "Device timeout", "the printer is off-line", true},
      {Failure::OutOfPaper, "Out of paper", "the printer is out of paper", true},
      {Failure::DeviceIoError, "Device I/O error", "the printer failed the listing", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report);
    EXPECT_EQ(FailureText(c.failure), c.report);
    EXPECT_TRUE(FailureInWords(c.failure).starts_with(c.words_begin)) << FailureInWords(c.failure);
    const std::string told = FailureInWords(c.failure, "queue office: paper jam");
    EXPECT_EQ(told == "queue office: paper jam", c.device) << told;
  }
}

}  // namespace
}  // namespace duv
