// Failures of the file system and the printer under the real screen procedures: each ends with
// its message in the fatal-error report, the log closed, and record.dat holding every record saved
// before the failure, whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "fault_station.h"
#include "support/earlier_version_locks.h"
#include "support/failure_of.h"

namespace duv::testing {
namespace {

using Call = FaultFiles::Call;

struct FaultCase {
  const char* name;
  std::function<void(FaultStation&)> arrange;
  std::string keys;
  Failure failure;
  // The new contacts in the file afterwards, each whole, behind the three the log held.
  std::vector<std::string> saved;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// The station's log before each case: three contacts.
const std::string kLog = LogOf(3);

// Two contacts typed one after the other; the faults below let the first one through.
const std::string kTwoContacts = NewContactKeys("K1A") + NewContactKeys("K1B");

std::string Field(const std::string& log, int record, int offset, int width) {
  return log.substr(static_cast<std::size_t>(record - 1) * 45 + offset, width);
}

class FileFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FileFaults, EndWithTheMessageAndKeepEverySavedRecordWhole) {
  const FaultCase& c = GetParam();
  FaultStation st(kLog);
  c.arrange(st);
  EXPECT_EQ(st.Run(c.keys), c.failure) << st.Screen();
  EXPECT_GT(st.ReportRow(c.failure), 0) << st.Screen();
  EXPECT_FALSE(st.log.IsOpen());
  EXPECT_EQ(st.files.open_files, 0);

  const std::string log = st.LogBytes();
  const int whole = 3 + static_cast<int>(c.saved.size());
  // Whole records only: what a failing write added past the end was cut away again.
  ASSERT_EQ(log.size(), static_cast<std::size_t>(whole) * 45);
  EXPECT_EQ(log.substr(0, kLog.size()), kLog);
  for (int i = 0; i < static_cast<int>(c.saved.size()); ++i) {
    SCOPED_TRACE(c.saved[i]);
    EXPECT_EQ(Field(log, 4 + i, 0, 10), FitText(c.saved[i], 10));
    EXPECT_EQ(Field(log, 4 + i, 10, 5), "FN31 ");
    EXPECT_EQ(Field(log, 4 + i, 33, 12), "14.074 FT8 Y");
  }
  LogStore again;
  again.OpenLog(st.log_path.string());
  EXPECT_EQ(again.RecordCount(), whole);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileFaults,
    ::testing::Values(
        FaultCase{
            "DiskFullOnTheSecondAppend",
            [](FaultStation& st) { st.files.Inject({.call = Call::kWriteAt, .error = ENOSPC, .skip = 1}); },
            kTwoContacts,
            Failure::DiskFull,
            {"K1A"}},
        FaultCase{
            "ShortWriteOnTheSecondAppend",
            [](FaultStation& st) { st.files.Inject({.call = Call::kWriteAt, .transfer = 20, .skip = 1}); },
            kTwoContacts,
            Failure::DiskFull,
            {"K1A"}},
        FaultCase{
            "NothingWrittenOnTheSecondAppend",
            [](FaultStation& st) { st.files.Inject({.call = Call::kWriteAt, .transfer = 0, .skip = 1}); },
            kTwoContacts,
            Failure::DiskFull,
            {"K1A"}},
        FaultCase{
            "IoErrorOnAWrite",
            [](FaultStation& st) { st.files.Inject({.call = Call::kWriteAt, .error = EIO, .skip = 1}); },
            kTwoContacts,
            Failure::DeviceIoError,
            {"K1A"}},
        FaultCase{"IoErrorWhileMakingAWriteDurable",
                  // The record went to the file; only its reaching the disk is in doubt.
                  [](FaultStation& st) { st.files.Inject({.call = Call::kSync, .error = EIO, .skip = 1}); },
                  kTwoContacts,
                  Failure::DeviceIoError,
                  {"K1A", "K1B"}},
        FaultCase{"IoErrorOnARead",
                  [](FaultStation& st) { st.files.Inject({.call = Call::kReadAt, .error = EIO}); },
                  NewContactKeys("K1A") + "2W2\r",
                  Failure::DeviceIoError,
                  {"K1A"}},
        FaultCase{"WriteOnlyAfterARefusalThenRead",
                  [](FaultStation& st) {
                    st.files.Inject({.call = Call::kOpen, .error = EACCES, .open_flags = O_RDWR});
                  },
                  NewContactKeys("K1A") + "2W2\r",
                  Failure::PathFileAccessError,
                  {"K1A"}},
        FaultCase{"ReadOnlyAfterTwoRefusalsThenWritten",
                  [](FaultStation& st) {
                    st.files.Inject({.call = Call::kOpen, .error = EACCES, .open_flags = O_RDWR});
                    st.files.Inject({.call = Call::kOpen, .error = EACCES, .open_flags = O_WRONLY});
                  },
                  "2W2\rxN\r" + NewContactKeys("K1A"),
                  Failure::PathFileAccessError,
                  {}},
        FaultCase{"TooManyFilesAtStartUp",
                  [](FaultStation& st) { st.files.Inject({.call = Call::kOpen, .error = EMFILE}); },
                  "",
                  Failure::TooManyFiles,
                  {}}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

TEST(FileFaults, RecordDatThatIsADirectoryIsPathFileAccessError) {
  FaultStation st;
  std::filesystem::create_directory(st.log_path);
  EXPECT_EQ(st.Run(NewContactKeys("K1A")), Failure::PathFileAccessError) << st.Screen();
  EXPECT_GT(st.ReportRow(Failure::PathFileAccessError), 0) << st.Screen();
  EXPECT_EQ(st.files.open_files, 0);
  EXPECT_TRUE(std::filesystem::is_empty(st.log_path));
}

TEST(FileFaults, TheLockHeldByALogbookOfTheEarlierVersionIsPermissionDenied) {
  FaultStation st(kLog);
  EarlierVersionHold other(st.log_path.string(), EarlierVersionHold::As::kLogbook);
  ASSERT_TRUE(other.held());
  EXPECT_EQ(st.Run(NewContactKeys("K1A")), Failure::LogInUse) << st.Screen();
  EXPECT_GT(st.ReportRow(Failure::LogInUse), 0) << st.Screen();
  EXPECT_EQ(st.files.open_files, 0);
  EXPECT_EQ(st.LogBytes(), kLog);
  // No main menu was drawn behind the report.
  EXPECT_EQ(st.Screen().find("RECORD'S"), std::string::npos) << st.Screen();
}

TEST(FileFaults, ARemovedCurrentDirectoryIsPathNotFound) {
  TempDir dir;
  const std::filesystem::path here = std::filesystem::current_path();
  const std::filesystem::path gone = dir / "gone";
  std::filesystem::create_directory(gone);
  ASSERT_EQ(chdir(gone.c_str()), 0);
  ASSERT_EQ(rmdir(gone.c_str()), 0);
  FaultFiles files;
  LogStore log(files);
  const std::optional<Failure> failure = testing::FailureOf([&] { log.OpenLog("record.dat"); });
  ASSERT_EQ(chdir(here.c_str()), 0);
  EXPECT_EQ(failure, Failure::PathNotFound);
  EXPECT_EQ(files.open_files, 0);
  // It tried to open the file, then to create it, and nothing else.
  EXPECT_EQ(files.CallsOf("Open"), (std::vector<std::string>{"Open O_RDWR", "Open O_RDWR|O_CREAT 0666"}));
}

TEST(PrinterFaults, APrinterThatFailsAfterTheFirstPageEndsWithItsMessage) {
  const std::string log = LogOf(30);
  // The bytes of the first printed page, from a listing that does not fail.
  std::size_t first_page = 0;
  {
    FaultStation st(log);
    EXPECT_EQ(st.Run("4PY\rC"), std::nullopt) << st.Screen();
    EXPECT_TRUE(st.keys_ran_out);
    first_page = st.printer_device.bytes.find("CALL SIGN", 1);
    ASSERT_NE(first_page, std::string::npos) << st.printer_device.bytes;
  }
  FaultStation st(log);
  st.printer_device.fail_with = Failure::OutOfPaper;
  st.printer_device.fail_after = first_page;
  EXPECT_EQ(st.Run("4PY\rC"), Failure::OutOfPaper) << st.Screen();
  EXPECT_GT(st.ReportRow(Failure::OutOfPaper), 0) << st.Screen();
  EXPECT_EQ(st.printer_device.bytes.size(), first_page);
  EXPECT_FALSE(st.printer_device.open);
  EXPECT_EQ(st.LogBytes(), log);
  EXPECT_EQ(st.files.open_files, 0);
}

}  // namespace
}  // namespace duv::testing
