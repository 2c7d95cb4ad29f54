// The one table of the failures: the fatal report's short text and the words on standard error.
#include "core/failure.h"

#include <gtest/gtest.h>

#include <string>

#include "core/fatal_error.h"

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

// A tool's failure has no report of its own: its message is its words, $1 the file and $2 the
// reason, each shown safe, whatever bytes the names given on the command line hold.
TEST(FatalError, AToolsFailureIsItsWordsWithTheFileAndTheReasonShownSafe) {
  EXPECT_EQ(FailureText(Failure::LogUnreadable), "");
  const struct {
    Failure failure;
    std::string file;
    std::string reason;
    std::string message;
  } cases[] = {
      {Failure::LogUnreadable, "my.dat", "No such file or directory",
       "cannot read the log my.dat: No such file or directory"},
      // $1 twice, a name with an escape sequence and a line end in it.
      {Failure::ReportToImport, "a\x1B[2Jb\nc", "LoTW's report",
       "a\\x1B[2Jb\\x0Ac is LoTW's report, confirmations rather than contacts to add; apply it with "
       "'duvlog-adif confirm a\\x1B[2Jb\\x0Ac'. Nothing was written."},
      {Failure::BadArguments, "", "'--x' is not an option\r",
       "'--x' is not an option\\x0D\nTry 'duvlog-adif --help'."},
      // A name is shortened, a reason never.
      {Failure::InputUnreadable, std::string(300, 'n'), std::string(300, 'r'),
       "cannot read " + std::string(256, 'n') + "...: " + std::string(300, 'r')},
      // A file written beside its target keeps its name shorter.
      {Failure::FileUnwritable, std::string(300, 'n'), "No space left on device",
       "cannot write " + std::string(200, 'n') + "...: No space left on device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message.substr(0, 40));
    const FatalError error(c.failure, c.file, c.reason);
    EXPECT_EQ(error.failure(), c.failure);
    EXPECT_EQ(error.message(), c.message);
    EXPECT_STREQ(error.what(), c.message.c_str());
  }
  // Every tool's failure, from the first to the last: words, and no report; a "$" only as $1 or $2.
  for (int f = static_cast<int>(Failure::BadArguments); f <= static_cast<int>(Failure::CannotPrint); ++f) {
    const auto failure = static_cast<Failure>(f);
    const std::string words = FailureInWords(failure);
    SCOPED_TRACE(words);
    EXPECT_EQ(FailureText(failure), "");
    EXPECT_FALSE(words.empty());
    for (std::size_t at = words.find('$'); at != std::string::npos; at = words.find('$', at + 1))
      EXPECT_TRUE(at + 1 < words.size() && (words[at + 1] == '1' || words[at + 1] == '2'));
    EXPECT_EQ(FatalError(failure, "F", "R").message().find('$'), std::string::npos);
  }
  // The logbook's failures keep their report as the message.
  EXPECT_STREQ(FatalError(Failure::DiskFull, std::string("record.dat: No space left on device")).what(),
               "Disk full");
}

}  // namespace
}  // namespace duv
