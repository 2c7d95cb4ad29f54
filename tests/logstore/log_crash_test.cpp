// Writers that die: one killed in the middle of a record leaves a piece that no reader counts and
// the next append writes over; one killed holding the tail lets the waiter go on at once; and a
// writer that waits is told who it waits for.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>

#include "logstore/log_snapshot.h"
#include "logstore/log_store.h"
#include "logstore/owned_fd.h"
#include "logstore/shared_log.h"
#include "support/earlier_version_locks.h"
#include "support/test_station.h"

namespace duv::testing {
namespace {

using Clock = std::chrono::steady_clock;

// The real file system, but the process dies after the first `keep` bytes of its next write.
class DiesMidWrite final : public FileApi {
 public:
  explicit DiesMidWrite(std::size_t keep) : keep_(keep) {}
  int Open(const char* path, int flags, mode_t mode) override { return real_.Open(path, flags, mode); }
  ssize_t Read(int fd, void* buffer, std::size_t size) override { return real_.Read(fd, buffer, size); }
  ssize_t ReadAt(int fd, void* buffer, std::size_t size, off_t offset) override {
    return real_.ReadAt(fd, buffer, size, offset);
  }
  ssize_t WriteAt(int fd, const void* buffer, std::size_t size, off_t offset) override {
    real_.WriteAt(fd, buffer, std::min(size, keep_), offset);
    ::_exit(9);
  }
  off_t Size(int fd) override { return real_.Size(fd); }
  int Sync(int fd) override { return real_.Sync(fd); }
  int Truncate(int fd, off_t length) override { return real_.Truncate(fd, length); }
  int Lock(int fd) override { return real_.Lock(fd); }
  int Close(int fd) override { return real_.Close(fd); }

 private:
  FileApi& real_ = PosixFiles();
  std::size_t keep_;
};

ContactRecord Record(const std::string& call) {
  ContactRecord record{};
  RecordBytes(call, "FN42").copy(reinterpret_cast<char*>(&record), kRecordSize);
  return record;
}

// Runs `steps` in a child that holds on until killed; returns once `steps` has run.
pid_t HoldInChild(const std::function<void()>& steps) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ready[0]);
    steps();
    ::write(ready[1], "x", 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char got;
  if (::read(ready[0], &got, 1) != 1) return -1;
  ::close(ready[0]);
  return child;
}

void Kill(pid_t child) {
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

TEST(LogCrash, ARecordCutAfter20BytesIsNeverCountedAndTheNextAppendGoesOverIt) {
  TestStation st(RecordBytes("K1") + RecordBytes("K2"));
  const pid_t child = ::fork();
  if (child == 0) {
    DiesMidWrite files(20);
    LogStore log(files);
    log.OpenLog(st.log_path.string());
    log.SetCurrentRecord(Record("TORN"));
    log.AppendContact();
    ::_exit(0);  // not reached
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9) << "the writer died in its write";
  ASSERT_EQ(st.LogBytes().size(), 2 * kRecordSize + 20);

  // No reader counts the piece.
  EXPECT_EQ(st.log.Follow(), LogStore::Change::kSame);
  EXPECT_EQ(st.log.RecordCount(), 2);
  const LogSnapshot snapshot = ReadLogSnapshot(st.log_path.string(), false);
  EXPECT_EQ(snapshot.records.size(), 2u);
  EXPECT_EQ(snapshot.stray_bytes, 20u);
  LogStore fresh;
  fresh.OpenLog(st.log_path.string());
  EXPECT_EQ(fresh.RecordCount(), 2);

  // The next append realigns: record 3 over the piece, the file whole records again.
  st.log.SetCurrentRecord(Record("K3"));
  EXPECT_EQ(st.log.AppendContact(), 3);
  EXPECT_EQ(st.LogBytes(), RecordBytes("K1") + RecordBytes("K2") + RecordBytes("K3", "FN42"));
}

TEST(LogCrash, AWaiterIsToldWhoHoldsTheTailAndGoesOnAtOnceWhenTheHolderIsKilled) {
  TestStation st(RecordBytes("K1"));
  const std::string path = st.log_path.string();
  OwnedFd held_fd;
  const pid_t child = HoldInChild([&] {
    held_fd = OwnedFd::Open(PosixFiles(), path.c_str(), O_RDWR);
    static HeldLock tail;
    TakeTail(held_fd.get(), LogWriter::kImport, true, {}, tail);
  });
  ASSERT_GT(child, 0);

  std::promise<LockHolder> told;
  LockWait wait;
  wait.tell_after = std::chrono::milliseconds(300);
  wait.waiting = [&](LockHolder holder) { told.set_value(holder); };
  auto appended = std::async(std::launch::async, [&] {
    st.log.SetCurrentRecord(Record("K2"));
    const long long n = st.log.AppendContact(wait);
    return std::pair{n, Clock::now()};
  });
  std::future<LockHolder> heard = told.get_future();
  ASSERT_EQ(heard.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(heard.get(), LockHolder::kImport);
  EXPECT_EQ(appended.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
      << "the save waits while the holder lives";
  const Clock::time_point killed = Clock::now();
  Kill(child);
  const auto [number, done] = appended.get();
  EXPECT_EQ(number, 2);
  EXPECT_LT(done - killed, std::chrono::milliseconds(100));
  EXPECT_EQ(st.LogBytes(), RecordBytes("K1") + RecordBytes("K2", "FN42"));
}

// Each kind of writer, and what a waiter is told holds the tail while it does.
constexpr std::pair<LogWriter, LockHolder> kWriters[] = {{LogWriter::kLogbook, LockHolder::kLogbook},
                                                         {LogWriter::kImport, LockHolder::kImport},
                                                         {LogWriter::kConfirm, LockHolder::kConfirm},
                                                         {LogWriter::kListener, LockHolder::kListener}};

TEST(LogCrash, EachHolderOfTheTailIsNamedAsWhatItIs) {
  TestStation st(RecordBytes("K1"));
  const std::string path = st.log_path.string();
  const int fd = ::open(path.c_str(), O_RDWR);
  for (const auto& [writer, holder] : kWriters) {
    SCOPED_TRACE(HolderName(holder));
    const pid_t child = HoldInChild([&, writer = writer] {
      static OwnedFd own;
      own = OwnedFd::Open(PosixFiles(), path.c_str(), O_RDWR);
      static HeldLock tail;
      static HeldLock record;
      TakeTail(own.get(), writer, true, {}, tail);
      TakeRecord(own.get(), writer, 1, {}, record);
    });
    ASSERT_GT(child, 0);
    EXPECT_EQ(WhoHolds(fd, F_WRLCK, kTailByte, 1), holder);
    EXPECT_EQ(WhoHolds(fd, F_WRLCK, 0, static_cast<off_t>(kRecordSize)), holder) << "record 1's lock";
    EXPECT_EQ(WhoHolds(fd, F_WRLCK, static_cast<off_t>(kRecordSize), static_cast<off_t>(kRecordSize)),
              LockHolder::kNobody)
        << "record 2 is free";
    Kill(child);
    EXPECT_EQ(WhoHolds(fd, F_WRLCK, kTailByte, 1), LockHolder::kNobody) << "freed with the process";
  }
  {
    // A reader holds the tail shared, for the size read between appends.
    const pid_t reader = HoldInChild([&] {
      static OwnedFd own;
      own = OwnedFd::Open(PosixFiles(), path.c_str(), O_RDONLY);
      static HeldLock tail;
      TakeTail(own.get(), LogWriter::kReader, false, {}, tail);
    });
    ASSERT_GT(reader, 0);
    EXPECT_EQ(WhoHolds(fd, F_WRLCK, kTailByte, 1), LockHolder::kReader);
    Kill(reader);
  }
  {
    EarlierVersionHold earlier(path, EarlierVersionHold::As::kImport);
    EXPECT_EQ(WhoHolds(fd, F_WRLCK, kTailByte, 1), LockHolder::kEarlierImport);
  }
  ::close(fd);
}

// A writer lets go of the tail and its own byte beside it together, and nothing else: its record's
// lock stays named as its, and the next holder of the tail, of whatever kind, is named as what it is.
TEST(LogCrash, AWriterThatLetsGoOfTheTailLeavesNoByteOfItsKindBehind) {
  TestStation st(RecordBytes("K1"));
  const std::string path = st.log_path.string();
  const OwnedFd looker = OwnedFd::Open(PosixFiles(), path.c_str(), O_RDWR);
  const OwnedFd next = OwnedFd::Open(PosixFiles(), path.c_str(), O_RDWR);
  for (const auto& [writer, holder] : kWriters) {
    SCOPED_TRACE(HolderName(holder));
    const OwnedFd own = OwnedFd::Open(PosixFiles(), path.c_str(), O_RDWR);
    HeldLock tail;
    HeldLock record;
    ASSERT_EQ(TakeTail(own.get(), writer, true, {}, tail), 0);
    ASSERT_EQ(TakeRecord(own.get(), writer, 1, {}, record), 0);
    tail.Release();

    EXPECT_EQ(WhoHolds(looker.get(), F_WRLCK, kTailByte, 1), LockHolder::kNobody);
    struct flock bytes {};
    bytes.l_type = F_WRLCK;
    bytes.l_whence = SEEK_SET;
    bytes.l_start = kTailByte;
    bytes.l_len = 6;  // the tail and every kind's byte beside it
    ASSERT_EQ(::fcntl(looker.get(), F_OFD_GETLK, &bytes), 0);
    EXPECT_EQ(bytes.l_type, F_UNLCK) << "byte " << bytes.l_start - kTailByte << " past the tail still held";
    EXPECT_EQ(WhoHolds(looker.get(), F_WRLCK, 0, static_cast<off_t>(kRecordSize)), holder)
        << "record 1's lock";

    // Whoever takes the tail next is named, not the kind that held it before.
    for (const auto& [after, named] : kWriters) {
      HeldLock taken;
      ASSERT_EQ(TakeTail(next.get(), after, true, {}, taken), 0);
      EXPECT_EQ(WhoHolds(looker.get(), F_WRLCK, kTailByte, 1), named) << "after it, " << HolderName(named);
    }
  }
}

}  // namespace
}  // namespace duv::testing
