#include "logstore/shared_log.h"

#include <fcntl.h>
#include <sys/vfs.h>

#include <algorithm>
#include <cerrno>
#include <span>
#include <vector>

#include "logstore/owned_fd.h"
#include "logstore/page_aligned.h"

namespace duv {
namespace {

constexpr off_t kRecordBytes = static_cast<off_t>(kRecordSize);
// Records a write carries: about a MiB.
constexpr std::size_t kBlockRecords = std::size_t{1024} * 1024 / kRecordSize;

constexpr long kNfsMagic = 0x6969;
constexpr long kFuseMagic = 0x65735546;

// Calls `each` with records first .. last, read a block at a time; 0 or the errno of a failed read.
int EachRecord(FileApi& files, int fd, long long first, long long last,
               const std::function<void(const ContactRecord&, long long)>& each) {
  std::vector<ContactRecord> block(kBlockRecords);
  while (first <= last) {
    const auto want = static_cast<std::size_t>(std::min<long long>(last - first + 1, kBlockRecords));
    const Transfer read =
        ReadFullyAt(files, fd, block.data(), want * kRecordSize, (first - 1) * kRecordBytes);
    if (read.error != 0) return read.error;
    const std::size_t whole = read.bytes / kRecordSize;
    for (std::size_t i = 0; i < whole; ++i) each(block[i], first + static_cast<long long>(i));
    if (whole < want) break;
    first += static_cast<long long>(whole);
  }
  return 0;
}

}  // namespace

LogFolder FolderOf(int fd) {
  struct statfs fs {};
  if (::fstatfs(fd, &fs) != 0) return LogFolder::kLocal;
  if (static_cast<long>(fs.f_type) == kNfsMagic) return LogFolder::kNetwork;
  if (static_cast<long>(fs.f_type) == kFuseMagic) return LogFolder::kFuse;
  return LogFolder::kLocal;
}

Joined JoinSharing(FileApi& files, int fd, bool fuse_allowed) {
  Joined joined;
  const LogFolder folder = FolderOf(fd);
  if (folder == LogFolder::kFuse && !fuse_allowed) {
    joined.how = Joined::How::kNotShared;
    return joined;
  }
  // NFS makes a flock a lock of the whole file, which would stop every tail lock: there the earlier
  // version is not looked for.
  if (folder == LogFolder::kNetwork) return joined;
  if (files.Lock(fd) != 0) {
    if (errno == EWOULDBLOCK) {
      joined.how = Joined::How::kHeld;
      // The earlier import held the tail byte for its whole run, beside its flock.
      joined.holder = WhoHolds(fd, F_WRLCK, kTailByte, 1) == LockHolder::kEarlierImport
                          ? LockHolder::kEarlierImport
                          : LockHolder::kEarlierLogbook;
    } else {
      joined.how = Joined::How::kFailed;
      joined.error = errno;
    }
  }
  return joined;
}

long long WholeRecordsNow(FileApi& files, int fd, LogWriter who, const LockWait& wait) {
  HeldLock tail;
  if (const int error = TakeTail(fd, who, false, wait, tail)) {
    errno = error;
    return -1;
  }
  const off_t size = files.Size(fd);
  if (size < 0) return -1;
  return static_cast<long long>(size / kRecordBytes);
}

off_t SizeBetweenAppends(FileApi& files, int fd, const LockWait& wait) {
  HeldLock tail;
  const int error = TakeTail(fd, LogWriter::kReader, false, wait, tail);
  if (error == ETIMEDOUT) {
    errno = error;
    return -1;
  }
  return files.Size(fd);  // under the lock, or on a file system that has none
}

Appended AppendRecords(FileApi& files, int fd, LogWriter who, std::span<const ContactRecord> records,
                       const AppendOptions& options) {
  SpanBlocks blocks(records);
  return AppendRecords(files, fd, who, blocks, options);
}

Appended AppendRecords(FileApi& files, int fd, LogWriter who, RecordBlocks& records,
                       const AppendOptions& options) {
  Appended done;
  HeldLock tail;
  if (const int error = TakeTail(fd, who, true, options.wait, tail, &done.holder)) {
    done.error = error;
    return done;
  }
  const off_t size = files.Size(fd);
  if (size < 0) {
    done.error = errno;
    return done;
  }
  // A piece of a record left by a crash is no record: the next one goes over it.
  const long long whole = static_cast<long long>(size / kRecordBytes);
  done.records = whole;
  if (options.meanwhile && options.known >= 0 && whole > options.known) {
    if (const int error = EachRecord(files, fd, options.known + 1, whole, options.meanwhile)) {
      done.error = error;
      return done;
    }
  }
  if (options.under_lock) options.under_lock(whole + 1);

  const off_t end = whole * kRecordBytes;
  long long written = 0;  // records the writes so far carried
  long long reached = 0;  // records handed to a write so far
  auto fail = [&](int error) {
    // Nothing of this append stays: back to the end the lock found, the others' records untouched.
    if (reached > 0 && (RetryInterrupted([&] { return files.Truncate(fd, end); }) != 0 ||
                        RetryInterrupted([&] { return files.Sync(fd); }) != 0)) {
      done.cut_back_error = errno;
      done.may_remain = reached;
    }
    done.error = error;
    done.records = whole;
    return done;
  };
  off_t unsynced = 0;
  auto write = [&](std::span<const ContactRecord> part) -> int {
    if (written > 0 && options.stop && options.stop()) return EINTR;
    const off_t at = end + static_cast<off_t>(written) * kRecordBytes;
    reached = written + static_cast<long long>(part.size());
    if (const int error = WriteAllAt(files, fd, reinterpret_cast<const char*>(part.data()),
                                     part.size() * kRecordSize, at, options.carry_on_short_writes))
      return error;
    written = reached;
    unsynced += static_cast<off_t>(part.size()) * kRecordBytes;
    if (unsynced >= options.checkpoint_bytes) {
      if (RetryInterrupted([&] { return files.Sync(fd); }) != 0) return errno;
      unsynced = 0;
    }
    return 0;
  };
  // The records kept, gathered into writes of a block each; without `keep` each block is written
  // from where it stands.
  PageVector<ContactRecord> kept;
  for (;;) {
    std::span<const ContactRecord> block;
    if (const int error = records.Next(block)) return fail(error);
    if (block.empty()) break;
    if (!options.keep) {
      for (std::size_t first = 0; first < block.size(); first += kBlockRecords) {
        if (const int error = write(block.subspan(first, std::min(kBlockRecords, block.size() - first))))
          return fail(error);
      }
      continue;
    }
    for (const ContactRecord& record : block) {
      if (!options.keep(record)) {
        ++done.passed_over;
        continue;
      }
      if (kept.capacity() == 0) kept.reserve(std::min(kBlockRecords, block.size()));
      kept.push_back(record);
      if (kept.size() == kBlockRecords) {
        if (const int error = write(kept)) return fail(error);
        kept.clear();
      }
    }
  }
  if (!kept.empty()) {
    if (const int error = write(kept)) return fail(error);
  }
  if (written == 0) return done;
  const int synced = RetryInterrupted([&] { return files.Sync(fd); }) == 0 ? 0 : errno;
  if (synced != 0 && options.cut_back_unsynced) return fail(synced);
  done.error = synced;
  done.first = whole + 1;
  done.written = written;
  done.records = whole + written;
  return done;
}

}  // namespace duv
