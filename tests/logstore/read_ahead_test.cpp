// Reads served ahead of a scan must be exactly the reads of one record at a time: checked against
// a plain model of the file under scans, random reads, rewrites and appends.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>

#include "log_test_kit.h"
#include "logstore/record_fields.h"
#include "support/fault_files.h"
#include "support/test_station.h"

namespace duv::testing {
namespace {

using Call = FaultFiles::Call;

// The log as one-record-at-a-time reads and writes define it, held in memory.
struct PlainLog {
  // The whole file, any partial record at its end included, so it can be compared byte for byte
  // with the file on disk.
  std::string bytes;

  // Returns record n, counted from 1, padded with zero bytes where the file ends early. With
  // 180,017 bytes, record 4001 starts at 180,000: 17 bytes are copied, 28 stay zero, and at_end is
  // set because 180,017 is less than 180,045.
  std::string Read(long long n, bool& at_end) const {
    std::string record(45, '\0');
    const std::size_t from = static_cast<std::size_t>(n - 1) * 45;
    // The check is needed because std::string::copy throws when the position lies beyond the end.
    if (from < bytes.size()) bytes.copy(record.data(), 45, from);
    at_end = bytes.size() < from + 45;
    return record;
  }
  void Write(long long n, const std::string& record) {
    const std::size_t from = static_cast<std::size_t>(n - 1) * 45;
    // Grows the file first, so a write at 4001 turns the 17-byte tail into a whole record. Any gap
    // before the record would be filled with zeros.
    if (bytes.size() < from + 45) bytes.resize(from + 45, '\0');
    bytes.replace(from, 45, record);
  }
};

std::string RandomBytes(std::mt19937& random, std::size_t size) {
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

class LogReadAheadModel : public ::testing::TestWithParam<long long> {};

// The parameter: the most bytes one read of the file layer gives back (-1: as many as asked).
TEST_P(LogReadAheadModel, EveryReadIsThePlainRead) {
  // The seed is fixed, so a failing sequence of steps can be run again.
  std::mt19937 random(20260101);
  PlainLog model;
  model.bytes = RandomBytes(random, 4000 * 45 + 17);  // nearly three blocks, a partial record behind
  TempDir dir;
  WriteFileBytes(dir / "record.dat", model.bytes);
  FaultFiles files;
  if (GetParam() >= 0) files.Inject({.call = FaultFiles::Call::kReadAt, .transfer = GetParam()});
  LogStore log(files);
  log.OpenLog((dir / "record.dat").string());
  // Only whole records count: 180,017 / 45 is 4000, and the 17 bytes left over are not a record.
  ASSERT_EQ(log.RecordCount(), 4000);

  long long reads = 0;
  // Compares both the record bytes and the end flag. It returns false on a difference so that the
  // caller can stop the test at the first one, as later steps would only repeat the failure.
  auto read_and_compare = [&](long long n) {
    bool at_end = false;
    const std::string expected = model.Read(n, at_end);
    log.ReadContact(n);
    ++reads;
    if (CurrentBytes(log) != expected || log.LogAtEnd() != at_end) {
      ADD_FAILURE() << "record " << n << " of " << log.RecordCount() << ", read " << reads << ": end flag "
                    << log.LogAtEnd() << ", expected " << at_end;
      return false;
    }
    return true;
  };
  // Writes the same random record through the log and into the model. Afterwards the log must
  // still hold that record as its current one, with the end flag down.
  auto write = [&](long long n) {
    const std::string record = RandomBytes(random, 45);
    SetCurrentBytes(log, record);
    log.WriteContact(n);
    model.Write(n, record);
    EXPECT_FALSE(log.LogAtEnd());
    EXPECT_EQ(CurrentBytes(log), record);
  };
  auto pick = [&](long long low, long long high) {
    return std::uniform_int_distribution<long long>(low, high)(random);
  };

  for (int step = 0; step < 400; ++step) {
    // Taken anew at each step, because case 8 makes the log longer.
    const long long count = log.RecordCount();
    switch (pick(0, 10)) {
      case 0:
      case 1:
      case 2:
      case 3: {  // a scan from somewhere to the end or a little before, now and then rewriting a record
        const long long last = std::min(count + 1, pick(1, count + 1));
        for (long long n = pick(1, last); n <= last; ++n) {
          if (!read_and_compare(n)) return;
          // Rewrites stay within the counted records, so a scan never appends. The chance is 1 in
          // 301 for each record read.
          if (n <= count && pick(0, 300) == 0) write(n);
        }
        break;
      }
      case 4:
      case 5:
        // Up to three past the count: the first of these may be a partial record, the others lie
        // wholly beyond the end and must read as zeros.
        if (!read_and_compare(pick(1, count + 3))) return;
        break;
      case 6:
      case 7:
        write(pick(1, count));
        break;
      case 8:
        // The count goes up first, and the write then fills the new last record. The first such
        // append lands on the 17 leftover bytes.
        log.RaiseRecordCount();
        write(log.RecordCount());
        break;
      case 9:
        // The last whole record and the one behind it, so the end flag has to change between two
        // neighbouring reads.
        if (!read_and_compare(count) || !read_and_compare(count + 1)) return;
        break;
      case 10: {  // a run of whole records in place, as a scan compares them
        const long long n = pick(1, count + 1);
        const long long last = pick(n, count + 1);
        const std::string_view run = log.RecordsFrom(n, last);
        const std::size_t from = static_cast<std::size_t>(n - 1) * 45;
        const bool whole = model.bytes.size() >= from + 45;
        // A run may stop short of `last`, but it must consist of whole records, be no longer than
        // asked, and be empty exactly when record n is not whole. The comparison also catches a
        // run past the end: from record 3999 the starting file has 107 bytes left, so 135 could
        // not match.
        if (run.size() % 45 != 0 || run.size() > static_cast<std::size_t>(last - n + 1) * 45 ||
            run.empty() == whole || model.bytes.compare(from, run.size(), run) != 0) {
          ADD_FAILURE() << "records " << n << " to " << last << ": a run of " << run.size() << " bytes";
          return;
        }
        break;
      }
    }
  }
  log.CloseLog();
  EXPECT_EQ(ReadFileBytes(dir / "record.dat"), model.bytes);
}

// 44 is one byte short of a record, so no single read can deliver one. 4099 is 91 records and 4
// bytes, so reads break off inside a record.
INSTANTIATE_TEST_SUITE_P(ReadSizes, LogReadAheadModel, ::testing::Values(-1, 44, 4099));

TEST(LogReadAhead, AWriteIsSeenByTheNextRead) {
  std::string bytes;
  for (int i = 1; i <= 3000; ++i) bytes += RecordBytes("R" + std::to_string(i));
  TestStation st(bytes);
  for (long long n = 1; n <= 10; ++n) st.log.ReadContact(n);
  SetCurrentBytes(st.log, RecordBytes("NEW5"));
  st.log.WriteContact(5);
  // Record 2000 starts at byte 89,955, far from the ten records just read, so the log has to cope
  // with a write elsewhere before it returns to record 5.
  SetCurrentBytes(st.log, RecordBytes("NEW2000"));
  st.log.WriteContact(2000);
  st.log.ReadContact(5);
  EXPECT_EQ(CurrentBytes(st.log), RecordBytes("NEW5"));
  st.log.ReadContact(6);
  EXPECT_EQ(CurrentBytes(st.log), RecordBytes("R6"));
  st.log.ReadContact(2000);
  EXPECT_EQ(CurrentBytes(st.log), RecordBytes("NEW2000"));
}

// Another program's write, through a file handle of its own, behind the lock.
void WriteElsewhere(const std::filesystem::path& log, long long n, const std::string& record) {
  // Opening for input as well as output keeps the existing contents; output alone would truncate
  // the log. The stream is flushed and closed on return, before the log reads again.
  std::fstream file(log, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(static_cast<std::streamoff>((n - 1) * 45));
  file.write(record.data(), static_cast<std::streamsize>(record.size()));
}

TEST(LogReadAhead, ANewPassAndAFreshReadSeeAnotherProgramsWrite) {
  std::string bytes;
  for (int i = 1; i <= 3000; ++i) bytes += RecordBytes("R" + std::to_string(i));
  TempDir dir;
  WriteFileBytes(dir / "record.dat", bytes);
  FaultFiles files;
  LogStore log(files);
  log.OpenLog((dir / "record.dat").string());
  struct Step {
    const char* what;
    std::function<void()> read;
    long long n;
  };
  const Step steps[] = {
      {"a pass begun after the change",
       [&] {
         log.BeginPass();
         log.ReadContact(7);
       },
       7},
      {"a fresh read", [&] { log.ReadContactAfresh(8); }, 8},
      {"a fresh read of a record far from the block", [&] { log.ReadContactAfresh(2900); }, 2900},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    log.BeginPass();
    // Reads up to and around the records about to change, so their old bytes may already be held
    // in memory when the other write happens.
    for (long long n = 1; n <= 10; ++n) log.ReadContact(n);
    log.ReadContact(2899);
    WriteElsewhere(dir / "record.dat", step.n, RecordBytes("CHANGED"));
    step.read();
    EXPECT_EQ(CurrentBytes(log), RecordBytes("CHANGED"));
    EXPECT_FALSE(log.LogAtEnd());
    // Puts the original record back, so each step starts from the same file.
    WriteElsewhere(dir / "record.dat", step.n, bytes.substr(static_cast<std::size_t>(step.n - 1) * 45, 45));
  }
  // A pass still reads a block at a time, not a record at a time: 135,000 bytes in 64 KiB blocks
  // that start on page boundaries take at most four reads.
  files.calls.clear();
  log.BeginPass();
  for (long long n = 1; n <= 3000; ++n) log.ReadContact(n);
  EXPECT_LE(files.CallsOf("ReadAt").size(), 4u);
}

TEST(LogReadAhead, AnAppendAfterTheEndWasReadIsSeen) {
  TestStation st(RecordBytes("ONE") + RecordBytes("TWO"));
  st.log.ReadContact(2);
  st.log.ReadContact(3);
  ASSERT_TRUE(st.log.LogAtEnd());
  st.log.RaiseRecordCount();
  SetCurrentBytes(st.log, RecordBytes("THREE"));
  st.log.WriteContact(3);
  // Overwrites the current record, so THREE can only come from the read and not be left over from
  // the write.
  SetCurrentBytes(st.log, RecordBytes("X"));
  st.log.ReadContact(3);
  EXPECT_FALSE(st.log.LogAtEnd());
  EXPECT_EQ(CurrentBytes(st.log), RecordBytes("THREE"));
  st.log.ReadContact(4);
  EXPECT_TRUE(st.log.LogAtEnd());
  EXPECT_EQ(CurrentBytes(st.log), std::string(45, '\0'));
}

TEST(LogReadAhead, AScanReadsTheFileInLargeBlocks) {
  const long long records = 10'000;
  std::string bytes;
  for (long long i = 1; i <= records; ++i) bytes += RecordBytes("R" + std::to_string(i));
  TempDir dir;
  WriteFileBytes(dir / "record.dat", bytes);
  FaultFiles files;
  LogStore log(files);
  log.OpenLog((dir / "record.dat").string());
  // Forgets the calls made while opening, so only the scan's reads are counted.
  files.calls.clear();
  for (long long n = 1; n <= records; ++n) {
    log.ReadContact(n);
    ASSERT_EQ(FieldBytes(log.CurrentRecord(), kCallsignField), FitText("R" + std::to_string(n), 10));
  }
  // The limit is 12 reads for 450,000 bytes, where reading record by record would take 10,000.
  EXPECT_LE(files.CallsOf("ReadAt").size(), static_cast<std::size_t>(records / 1000 + 2));
}

}  // namespace
}  // namespace duv::testing
