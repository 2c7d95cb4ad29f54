// The export's reading of the log without its lock, through the file layer the faults come from:
// opened for reading only, never locked, closed on every way out, and each failure named.
#include "logstore/log_snapshot.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/fatal_error.h"
#include "support/fault_files.h"
#include "support/test_station.h"

namespace duv::testing {
namespace {

using Call = FaultFiles::Call;

// Views the records as the bytes they hold, so one comparison with the file's content checks their
// number, their order and every field. The stray tail is no part of it.
std::string SnapshotBytes(const LogSnapshot& snapshot) {
  return std::string(reinterpret_cast<const char*>(snapshot.records.data()),
                     snapshot.records.size() * kRecordSize);
}

const std::string kThreeRecords = RecordBytes("K1AB", "FN42") + RecordBytes("K2CD") + RecordBytes("W1AW");

TEST(LogSnapshot, ReadsWholeRecordsForReadingOnlyAndWithoutTheLock) {
  const struct {
    const char* name;
    std::vector<FaultFiles::Fault> faults;
  } cases[] = {
      {"plainly", {}},
      {"through short reads", {{.call = Call::kReadAt, .transfer = 20, .times = 3}}},
      {"through interruptions", {{.call = Call::kReadAt, .error = EINTR, .times = 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // The two bytes of "K9" make no whole record: the file is 3 * 45 + 2 = 137 bytes, so three
    // records come back and 2 is reported as stray.
    WriteFileBytes(dir / "record.dat", kThreeRecords + "K9");
    FaultFiles files;
    for (const auto& fault : c.faults) files.Inject(fault);
    const LogSnapshot snapshot = ReadLogSnapshot((dir / "record.dat").string(), false, files);
    EXPECT_TRUE(snapshot.exists);
    EXPECT_EQ(SnapshotBytes(snapshot), kThreeRecords);
    EXPECT_EQ(snapshot.stray_bytes, 2u);
    // The whole list is compared, so a second open, or a flag such as O_CREAT beside O_RDONLY,
    // would fail here.
    EXPECT_EQ(files.CallsOf("Open"), std::vector<std::string>{"Open O_RDONLY"});
    EXPECT_TRUE(files.CallsOf("Lock").empty());
    EXPECT_TRUE(files.CallsOf("WriteAt").empty());
    // The snapshot is still in scope here, so its records need no open descriptor.
    EXPECT_EQ(files.open_files, 0);
  }
}

TEST(LogSnapshot, AMissingLogIsEmptyOnlyWhenAsked) {
  TempDir dir;
  const std::string path = (dir / "record.dat").string();
  FaultFiles files;
  // With true a missing file is an answer, told by exists, rather than a failure; the same path
  // with false throws below.
  const LogSnapshot snapshot = ReadLogSnapshot(path, true, files);
  EXPECT_FALSE(snapshot.exists);
  EXPECT_TRUE(snapshot.records.empty());
  EXPECT_FALSE(std::filesystem::exists(path)) << "a snapshot never creates the log";
  try {
    ReadLogSnapshot(path, false, files);
    ADD_FAILURE() << "a missing log read as a snapshot";
  } catch (const FatalError& e) {
    EXPECT_EQ(std::string(e.what()), "cannot read the log " + path + ": No such file or directory");
  }
}

TEST(LogSnapshot, EachFailureNamesItsReasonAndLeavesNothingOpen) {
  const struct {
    const char* name;
    FaultFiles::Fault fault;
    const char* reason;
  } cases[] = {
      {"refused", {.call = Call::kOpen, .error = EACCES}, "Permission denied"},
      {"no size", {.call = Call::kSize, .error = EIO}, "Input/output error"},
      {"failing read", {.call = Call::kReadAt, .error = EIO}, "Input/output error"},
      {"failing after one part", {.call = Call::kReadAt, .error = EIO, .skip = 1}, "Input/output error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = (dir / "record.dat").string();
    WriteFileBytes(path, kThreeRecords);
    FaultFiles files;
    files.Inject(c.fault);
    // A single read could take all 135 bytes, and the fault that skips one read would not be met.
    // Cutting the first read to 45 bytes forces a second, which then fails with EIO.
    if (c.fault.skip > 0)
      files.Inject({.call = Call::kReadAt, .transfer = static_cast<long long>(kRecordSize), .times = 1});
    try {
      // True excuses a missing log and nothing else: an error on open, size or read still throws.
      ReadLogSnapshot(path, true, files);
      ADD_FAILURE() << "no failure";
    } catch (const FatalError& e) {
      EXPECT_EQ(std::string(e.what()), "cannot read the log " + path + ": " + c.reason);
    }
    EXPECT_EQ(files.open_files, 0);
  }
}

TEST(LogSnapshot, ALogShortenedWhileReadGivesTheRecordsUpToItsNewEnd) {
  TempDir dir;
  const std::string path = (dir / "record.dat").string();
  WriteFileBytes(path, kThreeRecords);
  FaultFiles files;
  files.during = [&](Call call) {
    // The cut comes after the length of 135 was taken and before bytes move, leaving 100. Two
    // records are whole; the 10 bytes after them are dropped, and the stray count stays 135 % 45 =
    // 0.
    if (call == Call::kReadAt) std::filesystem::resize_file(path, 2 * kRecordSize + 10);
  };
  const LogSnapshot snapshot = ReadLogSnapshot(path, false, files);
  EXPECT_EQ(SnapshotBytes(snapshot), kThreeRecords.substr(0, 2 * kRecordSize));
  EXPECT_EQ(snapshot.stray_bytes, 0u) << "counted from the length when the reading began";
}

}  // namespace
}  // namespace duv::testing
