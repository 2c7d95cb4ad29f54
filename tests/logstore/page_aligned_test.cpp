// The blocks the log is read into start on a page wherever the heap puts their memory: the blocks
// themselves, and every read a scan of the log makes into one.
#include "logstore/page_aligned.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "log_test_kit.h"
#include "logstore/log_append.h"
#include "logstore/log_snapshot.h"
#include "logstore/owned_fd.h"
#include "logstore/read_ahead.h"
#include "logstore/record_fields.h"
#include "logstore/record_scan.h"
#include "support/offset_memory.h"
#include "support/scratch_dir.h"
#include "support/test_station.h"

namespace duv::testing {
namespace {

std::uintptr_t PageOffset(const void* at) { return reinterpret_cast<std::uintptr_t>(at) % kPageBytes; }

// The real file layer, with the destination and size of every positioned read written down.
class WatchedReads final : public FileApi {
 public:
  struct Read {
    const void* into;
    std::size_t size;
    ssize_t got;
  };
  std::vector<Read> reads;

  int Open(const char* path, int flags, mode_t mode) override { return PosixFiles().Open(path, flags, mode); }
  ssize_t Read(int fd, void* buffer, std::size_t size) override {
    return PosixFiles().Read(fd, buffer, size);
  }
  ssize_t ReadAt(int fd, void* buffer, std::size_t size, off_t offset) override {
    const ssize_t got = PosixFiles().ReadAt(fd, buffer, size, offset);
    reads.push_back({buffer, size, got});
    return got;
  }
  ssize_t WriteAt(int fd, const void* buffer, std::size_t size, off_t offset) override {
    return PosixFiles().WriteAt(fd, buffer, size, offset);
  }
  off_t Size(int fd) override { return PosixFiles().Size(fd); }
  int Sync(int fd) override { return PosixFiles().Sync(fd); }
  int Truncate(int fd, off_t length) override { return PosixFiles().Truncate(fd, length); }
  int Lock(int fd) override { return PosixFiles().Lock(fd); }
  int Close(int fd) override { return PosixFiles().Close(fd); }

  // The first read into each block (a page or more): each must start on a page. A single record's
  // read lands wherever its caller keeps the record, and the read that goes on where a short one
  // stopped (at the end of the file) wherever that was.
  std::vector<std::uintptr_t> BlockReadOffsets() const {
    std::vector<std::uintptr_t> offsets;
    for (std::size_t i = 0; i < reads.size(); ++i) {
      const bool goes_on = i > 0 && reads[i - 1].got > 0 &&
                           reads[i].into == static_cast<const char*>(reads[i - 1].into) + reads[i - 1].got;
      if (reads[i].size >= kPageBytes && !goes_on) offsets.push_back(PageOffset(reads[i].into));
    }
    return offsets;
  }
};

TEST(PageAlignedMemory, EveryBlockStartsOnAPageWhereverItsMemoryLies) {
  for (std::size_t offset : {0u, 16u, 3792u, 4080u}) {
    for (std::size_t bytes : {std::size_t{1}, std::size_t{45}, kPageBytes, ReadAhead::kBlockBytes}) {
      SCOPED_TRACE("memory " + std::to_string(offset) + " bytes into a page, a block of " +
                   std::to_string(bytes));
      OffsetMemory memory(offset);
      void* block = TakePageAligned(memory, bytes);
      EXPECT_EQ(PageOffset(block), 0u);
      ASSERT_EQ(memory.taken.size(), 1u);
      const auto* raw = static_cast<const char*>(memory.taken[0].first);
      EXPECT_GE(static_cast<const char*>(block), raw);
      EXPECT_LE(static_cast<const char*>(block) + bytes, raw + memory.taken[0].second);
      std::fill_n(static_cast<char*>(block), bytes, 'x');  // all of it ours
      GivePageAligned(memory, block, bytes);
      ASSERT_EQ(memory.given.size(), 1u);
      EXPECT_EQ(memory.given[0], memory.taken[0]);
    }
  }
}

TEST(PageAlignedMemory, AVectorOfRecordsStartsOnAPageAndGivesItsMemoryBack) {
  OffsetMemory memory(16);
  {
    PageVector<ContactRecord> records{PageAligned<ContactRecord>(memory)};
    for (int i = 0; i < 1000; ++i) {
      records.emplace_back();
      ASSERT_EQ(PageOffset(records.data()), 0u) << "after " << i + 1 << " records";
    }
  }
  EXPECT_FALSE(memory.taken.empty());
  EXPECT_EQ(memory.given.size(), memory.taken.size());
  EXPECT_EQ(PageOffset(PageVector<ContactRecord>(3).data()), 0u);  // on the heap
}

// A log of three read-ahead blocks and a little more: every kind of pass over it reads into blocks
// on a page, and reads what the file holds.
class ScanBuffers : public ::testing::Test {
 protected:
  void SetUp() override {
    for (long long n = 1; n <= kRecords; ++n) bytes_ += RecordBytes("R" + std::to_string(n));
    WriteFileBytes(path(), bytes_);
  }
  std::string path() const { return (dir_ / "record.dat").string(); }
  static std::string Callsign(long long n) { return FitText("R" + std::to_string(n), 10); }

  static constexpr long long kRecords = 3 * static_cast<long long>(ReadAhead::kBlockBytes / 45) + 100;
  TempDir dir_;
  std::string bytes_;
  WatchedReads files_;
};

TEST_F(ScanBuffers, TheReadAheadBlockIsOnAPageWhereverItsMemoryLies) {
  for (std::size_t offset : {0u, 16u, 3792u}) {
    SCOPED_TRACE("memory " + std::to_string(offset) + " bytes into a page");
    OffsetMemory memory(offset);
    files_.reads.clear();
    LogStore log(files_, memory);
    log.OpenLog(path());
    std::string seen;
    VisitRecords(log, 1, log.RecordCount(), [&](std::string_view run) {
      seen.append(run);
      return run.size() / kRecordSize;
    });
    EXPECT_EQ(seen, bytes_);
    ASSERT_EQ(memory.taken.size(), 1u);  // one block, made once
    EXPECT_EQ(PageOffset(log.RecordsFrom(1, 1).data()), 0u);
    const auto offsets = files_.BlockReadOffsets();
    EXPECT_GE(offsets.size(), 4u);
    EXPECT_EQ(offsets, std::vector<std::uintptr_t>(offsets.size(), 0));
  }
}

TEST_F(ScanBuffers, TheSnapshotAndTheRecordByRecordPassReadIntoBlocksOnAPage) {
  const LogSnapshot snapshot = ReadLogSnapshot(path(), false, files_);
  ASSERT_EQ(snapshot.records.size(), static_cast<std::size_t>(kRecords));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(snapshot.records.data()), bytes_.size()), bytes_);

  const OwnedFd fd = OwnedFd::Open(files_, path().c_str(), O_RDONLY);
  long long next = 1;
  EXPECT_EQ(ForEachRecord(files_, fd.get(), kRecords,
                          [&](const ContactRecord& record, long long n) {
                            ASSERT_EQ(n, next++);
                            ASSERT_EQ(FieldBytes(record, kCallsignField), Callsign(n));
                          }),
            0);
  EXPECT_EQ(next, kRecords + 1);
  const auto offsets = files_.BlockReadOffsets();
  EXPECT_GE(offsets.size(), 3u);
  EXPECT_EQ(offsets, std::vector<std::uintptr_t>(offsets.size(), 0));
}

}  // namespace
}  // namespace duv::testing
