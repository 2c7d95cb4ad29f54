// Many records added at once, all or none: what the log holds after a commit, a cut back and an
// append dropped without either, and the locks an append takes.
#include "logstore/log_append.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "logstore/log_store.h"
#include "logstore/record_fields.h"
#include "support/earlier_version_locks.h"
#include "support/fault_files.h"
#include "support/test_station.h"

namespace duv::testing {
namespace {

ContactRecord Contact(int i) {
  ContactRecord record{};
  RecordBytes("K" + std::to_string(i), "FN42", "01-02-2026", "10:00:00")
      .copy(reinterpret_cast<char*>(&record), kRecordSize);
  return record;
}

std::string Bytes(int from, int to) {
  std::string bytes;
  for (int i = from; i <= to; ++i)
    bytes += RecordBytes("K" + std::to_string(i), "FN42", "01-02-2026", "10:00:00");
  return bytes;
}

TEST(LogAppend, CommittedOrCutBackOrDroppedTheLogIsWholeAndAsSaid) {
  constexpr int kAdded = 50000;  // over two of its writes
  struct Case {
    const char* what;
    int ends;  // 0 commit, 1 cut back, 2 dropped
    bool missing;
    std::string before;
  };
  const Case cases[] = {
      {"committed", 0, false, Bytes(1, 2)},
      {"cut back", 1, false, Bytes(1, 2)},
      {"dropped without a commit", 2, false, Bytes(1, 2)},
      {"a log it made, cut back", 1, true, ""},
      {"a log it made, committed", 0, true, ""},
      // A piece of a record at the end is written over, as the logbook writes over it.
      {"after a piece of a record", 0, false, Bytes(1, 2) + "K3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = (dir / "record.dat").string();
    if (!c.missing) WriteFileBytes(path, c.before);
    {
      LogAppend log;
      ASSERT_EQ(log.Open(path), LogAppend::Opened::kOpen);
      std::vector<long long> seen;
      ASSERT_EQ(log.ForEachRecordBefore([&](const ContactRecord&, long long n) { seen.push_back(n); }), 0);
      EXPECT_EQ(seen.size(), c.before.size() / kRecordSize);
      for (int i = 0; i < kAdded; ++i) ASSERT_EQ(log.Add(Contact(1000 + i)), 0);
      if (c.ends == 0) {
        EXPECT_EQ(log.Commit(), 0);
      } else if (c.ends == 1) {
        EXPECT_EQ(log.CutBack(), 0);
      }
    }
    if (c.ends != 0 && c.missing) {
      EXPECT_FALSE(std::filesystem::exists(path));
      continue;
    }
    const std::string after = ReadFileBytes(path);
    const std::string whole = c.before.substr(0, c.before.size() / kRecordSize * kRecordSize);
    if (c.ends == 0) {
      EXPECT_TRUE(after == whole + Bytes(1000, 1000 + kAdded - 1))
          << "the log holds " << after.size() << " bytes";
    } else {
      EXPECT_EQ(after, c.before);
    }
  }
}

// The records wait in a file of their own a block at a time or, once that file cannot be made or
// written, in memory: either way the commit writes them all in order, passing over those the
// recheck turns down wherever they wait; a block that cannot be read back fails it, nothing added.
TEST(LogAppend, RecordsWaitingInTheirFileOrInMemoryReachTheLogInOrder) {
  constexpr int kAdded = 50000;  // two blocks of the file and some
  constexpr auto kBlock = static_cast<long long>(kPendingBlockRecords);
  struct Case {
    const char* what;
    FaultFiles::Fault fault;
    long long spilled;
    int commit;
  };
  const Case cases[] = {
      {"in the file", {.call = FaultFiles::Call::kSize, .times = 0}, 2 * kBlock, 0},
      {"the file cannot be made", {.call = FaultFiles::Call::kOpen, .error = EACCES}, 0, 0},
      {"its second write fails", {.call = FaultFiles::Call::kWriteAt, .error = ENOSPC, .skip = 1}, kBlock, 0},
      {"each write moves only part", {.call = FaultFiles::Call::kWriteAt, .transfer = 4000}, 2 * kBlock, 0},
      {"the second block cannot be read back",
       {.call = FaultFiles::Call::kReadAt, .error = EIO, .skip = 1},
       2 * kBlock,
       EIO},
  };
  auto turned_down = [](const ContactRecord& record) {
    return FieldBytes(record, kCallsignField).substr(3, 3) == "07 ";  // K1007, K2007, ...
  };
  std::string kept;
  for (int i = 0; i < kAdded; ++i) {
    if (!turned_down(Contact(1000 + i))) kept += Bytes(1000 + i, 1000 + i);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = (dir / "record.dat").string();
    WriteFileBytes(path, Bytes(1, 2));
    FaultFiles spill;
    spill.Inject(c.fault);
    {
      LogAppend log(PosixFiles(), LogWriter::kImport, spill);
      ASSERT_EQ(log.Open(path), LogAppend::Opened::kOpen);
      for (int i = 0; i < kAdded; ++i) ASSERT_EQ(log.Add(Contact(1000 + i)), 0);
      EXPECT_EQ(log.added(), kAdded);
      EXPECT_EQ(log.spilled(), c.spilled);
      LogAppend::Recheck recheck;
      recheck.keep = [&](const ContactRecord& record) { return !turned_down(record); };
      EXPECT_EQ(log.Commit(recheck), c.commit);
    }
    EXPECT_EQ(spill.open_files, 0);
    const std::string after = ReadFileBytes(path);
    EXPECT_TRUE(after == Bytes(1, 2) + (c.commit == 0 ? kept : ""))
        << "the log holds " << after.size() << " bytes";
  }
}

TEST(LogAppend, TellsAnEarlierImportFromAnEarlierLogbookAndSharesWithThisVersion) {
  TempDir dir;
  const std::string path = (dir / "record.dat").string();
  WriteFileBytes(path, Bytes(1, 2));
  {
    EarlierVersionHold logbook(path, EarlierVersionHold::As::kLogbook);
    ASSERT_TRUE(logbook.held());
    LogAppend log;
    EXPECT_EQ(log.Open(path), LogAppend::Opened::kHeldByLogbook);
  }
  {
    EarlierVersionHold import(path, EarlierVersionHold::As::kImport);
    ASSERT_TRUE(import.held());
    LogAppend log;
    EXPECT_EQ(log.Open(path), LogAppend::Opened::kHeldByImport);
  }
  // This version's logbook and imports share the log; the second commit goes after the first.
  LogStore logbook;
  logbook.OpenLog(path);
  LogAppend first, second;
  ASSERT_EQ(first.Open(path), LogAppend::Opened::kOpen);
  ASSERT_EQ(second.Open(path), LogAppend::Opened::kOpen);
  ASSERT_EQ(first.Add(Contact(3)), 0);
  ASSERT_EQ(second.Add(Contact(4)), 0);
  std::vector<long long> seen;
  LogAppend::Recheck recheck;
  recheck.meanwhile = [&](const ContactRecord&, long long n) { seen.push_back(n); };
  ASSERT_EQ(first.Commit(), 0);
  ASSERT_EQ(second.Commit(recheck), 0);
  EXPECT_EQ(seen, std::vector<long long>{3}) << "the second heard of the first's record under the lock";
  EXPECT_EQ(ReadFileBytes(path), Bytes(1, 4));
  EXPECT_EQ(second.records_after(), 4);
  EarlierVersionHold late(path, EarlierVersionHold::As::kLogbook);
  EXPECT_FALSE(late.held()) << "a running logbook of this version keeps the earlier one out";
}

}  // namespace
}  // namespace duv::testing
