#include "logstore/log_store.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <limits>
#include <utility>

#include "core/fatal_error.h"
#include "core/signal_mask.h"
#include "logstore/field_merge.h"
#include "logstore/shared_log.h"

namespace duv {
namespace {

static_assert(sizeof(off_t) >= 8, "logs over 2 GiB need 64-bit file offsets");

constexpr off_t kRecordBytes = static_cast<off_t>(kRecordSize);
// The highest record number whose bytes a file offset can still reach.
constexpr long long kLastAddressable = (std::numeric_limits<off_t>::max() - kRecordBytes) / kRecordBytes + 1;

off_t RecordOffset(long long n) { return static_cast<off_t>(n - 1) * kRecordBytes; }

bool AccessRefused(int error) { return error == EACCES || error == EPERM || error == EROFS; }

Failure OpenFailure(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return Failure::PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return Failure::PermissionDenied;
    case EMFILE:
    case ENFILE:
      return Failure::TooManyFiles;
    default:
      return Failure::PathFileAccessError;
  }
}

// A read, write or sync of the open log that the system refused or the device failed.
Failure TransferFailure(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return Failure::DiskFull;
    case EBADF:
      return Failure::PathFileAccessError;  // opened for writing only or reading only
    case EACCES:
    case EPERM:
    case EROFS:
      return Failure::PermissionDenied;
    default:
      return Failure::DeviceIoError;
  }
}

// The failure with the system's own words for it, for the line on standard error at the end.
FatalError TransferFault(int error, CallPlace where = CallPlace()) {
  return FatalError(TransferFailure(error), std::string(kLogFileName) + ": " + std::strerror(error), where);
}

}  // namespace

LogStore::LogStore(FileApi& files, RawMemory& block_memory)
    : LogStore(files, LogWriter::kLogbook, block_memory) {}
LogStore::LogStore(FileApi& files, LogWriter who, RawMemory& block_memory)
    : files_(files), who_(who), read_ahead_(block_memory) {}
LogStore::~LogStore() { CloseLog(); }

// Read and write; a missing file is created; a file we may not open for both is tried for
// writing only, then for reading only. `write_refused` is the system's reason when only reading
// was let, else 0.
int LogStore::OpenForTheRun(const std::string& path, int& write_refused) {
  write_refused = 0;
  int fd = files_.Open(path.c_str(), O_RDWR, 0);
  if (fd >= 0) return fd;
  if (errno == ENOENT) {
    fd = files_.Open(path.c_str(), O_RDWR | O_CREAT, 0666);
  } else if (AccessRefused(errno)) {
    const int refused = errno;
    fd = files_.Open(path.c_str(), O_WRONLY, 0);
    if (fd < 0 && AccessRefused(errno)) {
      fd = files_.Open(path.c_str(), O_RDONLY, 0);
      if (fd >= 0) write_refused = refused;
    }
  }
  if (fd < 0) throw FatalError(OpenFailure(errno));
  return fd;
}

void LogStore::OpenLog(const std::string& path, bool fuse_allowed) {
  CloseLog();
  int write_refused = 0;
  OwnedFd fd(files_, OpenForTheRun(path, write_refused));
  const Joined joined = JoinSharing(files_, fd.get(), fuse_allowed);
  switch (joined.how) {
    case Joined::How::kJoined:
      break;
    case Joined::How::kHeld:
      throw FatalError(joined.holder == LockHolder::kEarlierImport ? Failure::LogInUseByEarlierImport
                                                                   : Failure::LogInUse);
    case Joined::How::kNotShared:
      throw FatalError(Failure::LogNotShareable);
    case Joined::How::kFailed:
      throw FatalError(Failure::PathFileAccessError);
  }
  const off_t size = files_.Size(fd.get());
  if (size < 0) throw TransferFault(errno);
  fd_ = std::move(fd);
  path_ = path;
  fuse_allowed_ = fuse_allowed;
  write_refused_ = write_refused;
  length_ = size;
  record_count_ = static_cast<long long>(size / kRecordBytes);
  at_end_ = false;
}

bool LogStore::StillNamedByPath() const {
  struct stat named {};
  struct stat open {};
  if (::fstat(fd_.get(), &open) != 0) return true;  // nothing to compare: taken as it is
  if (::stat(path_.c_str(), &named) != 0) return false;
  return named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

LogStore::Change LogStore::Follow() {
  if (!fd_.IsOpen()) return Change::kSame;
  if (FollowReplaced()) return Change::kReplaced;
  // One try: while another writer adds records, the count waits for the next look.
  LockWait once;
  once.deadline = {};
  const long long now = WholeRecordsNow(files_, fd_.get(), who_, once);
  if (now < 0 || now == record_count_) return Change::kSame;
  const Change change = now > record_count_ ? Change::kGrown : Change::kShrunk;
  if (change == Change::kShrunk) notice_ = change;
  record_count_ = now;
  length_ = static_cast<off_t>(now) * kRecordBytes;
  read_ahead_.Forget();
  return change;
}

bool LogStore::FollowReplaced() {
  if (StillNamedByPath()) return false;
  OpenLog(path_, fuse_allowed_);
  notice_ = Change::kReplaced;
  return true;
}

long long LogStore::AppendContact(const LockWait& wait, const std::function<void(long long)>& numbered) {
  // A log replaced under the program takes the contact in the new file, never the old one.
  FollowReplaced();
  read_ahead_.Forget();
  Appended appended;
  {
    // SIGTERM, SIGHUP and SIGINT wait while the record is written and synced.
    const ScopedSignalMask held{SIGTERM, SIGHUP, SIGINT};
    AppendOptions options;
    options.wait = wait;
    // One record: a short write is a full disk, and a record written but not surely on disk stays.
    options.carry_on_short_writes = false;
    options.cut_back_unsynced = false;
    options.under_lock = numbered;
    appended = AppendRecords(files_, fd_.get(), who_, std::span(&current_record_, 1), options);
  }
  if (appended.error == ETIMEDOUT) {
    last_holder_ = appended.holder;
    throw FatalError(Failure::LogHeldTooLong);
  }
  if (appended.written > 0) {
    record_count_ = appended.records;
    length_ = static_cast<off_t>(appended.records) * kRecordBytes;
  }
  if (appended.error != 0) throw TransferFault(appended.error);
  record_count_ = appended.records;
  length_ = static_cast<off_t>(appended.records) * kRecordBytes;
  at_end_ = false;
  return appended.first;
}

void LogStore::ReadContact(long long n) {
  if (n < 1) throw FatalError(Failure::BadRecordNumber);
  if (n > kLastAddressable) {  // no file reaches that far
    std::memset(&current_record_, 0, kRecordSize);
    at_end_ = true;
    return;
  }
  const off_t offset = RecordOffset(n);
  if (!read_ahead_.Serve(offset, &current_record_, kRecordSize)) {
    read_ahead_.Fill(files_, fd_.get(), offset);
    if (!read_ahead_.Serve(offset, &current_record_, kRecordSize)) return ReadPlainly(offset);
  }
  at_end_ = false;
}

std::string_view LogStore::RecordsFrom(long long n, long long last) {
  if (n < 1 || n > last || n > kLastAddressable) return {};
  const off_t offset = RecordOffset(n);
  std::string_view held = read_ahead_.HeldFrom(offset);
  if (held.size() < kRecordSize) {
    read_ahead_.Fill(files_, fd_.get(), offset);
    held = read_ahead_.HeldFrom(offset);
  }
  const auto wanted = static_cast<unsigned long long>(std::min(last, kLastAddressable) - n + 1);
  const std::size_t whole = std::min<unsigned long long>(held.size() / kRecordSize, wanted);
  return held.substr(0, whole * kRecordSize);
}

// One record straight from the file: what the file has, zeros for what it lacks.
void LogStore::ReadPlainly(off_t offset) {
  char bytes[kRecordSize] = {};
  const Transfer read = fd_.ReadFullyAt(bytes, kRecordSize, offset);
  if (read.error != 0) throw TransferFault(read.error);
  std::memcpy(&current_record_, bytes, kRecordSize);
  at_end_ = read.bytes < kRecordSize;
}

void LogStore::WriteContact(long long n) {
  if (n < 1) throw FatalError(Failure::BadRecordNumber);
  if (n > kLastAddressable) throw FatalError(Failure::DiskFull);
  read_ahead_.Forget();
  const off_t offset = RecordOffset(n);
  {
    // SIGTERM, SIGHUP and SIGINT wait while a record is written and synced, so none of them ends the
    // program with half a record in the file. They are delivered when the mask is restored.
    const ScopedSignalMask held{SIGTERM, SIGHUP, SIGINT};
    const ssize_t put =
        RetryInterrupted([&] { return files_.WriteAt(fd_.get(), &current_record_, kRecordSize, offset); });
    if (put != static_cast<ssize_t>(kRecordSize)) {
      const int error = errno;
      // A record is in the file whole or not at all: what a failed write added past the end goes.
      if (offset + static_cast<off_t>(kRecordSize) > length_) files_.Truncate(fd_.get(), length_);
      throw put < 0 ? TransferFault(error) : FatalError(Failure::DiskFull);
    }
    length_ = std::max(length_, offset + static_cast<off_t>(kRecordSize));
    if (RetryInterrupted([&] { return files_.Sync(fd_.get()); }) != 0) throw TransferFault(errno);
  }
  at_end_ = false;
}

void LogStore::WriteInPlace(long long n, std::size_t offset, std::string_view bytes) {
  if (n < 1 || n > record_count_ || offset + bytes.size() > kRecordSize)
    throw FatalError(Failure::BadRecordNumber);
  read_ahead_.Forget();
  const off_t at = RecordOffset(n) + static_cast<off_t>(offset);
  const ssize_t put =
      RetryInterrupted([&] { return files_.WriteAt(fd_.get(), bytes.data(), bytes.size(), at); });
  if (put != static_cast<ssize_t>(bytes.size()))
    throw put < 0 ? TransferFault(errno) : FatalError(Failure::DiskFull);
  at_end_ = false;
}

LogStore::EditSaved LogStore::SaveEdit(long long n, const ContactRecord& shown, const ContactRecord& edited,
                                       const LockWait& wait) {
  if (n < 1 || n > kLastAddressable) throw FatalError(Failure::BadRecordNumber);
  EditSaved saved;
  // Record n of a log that replaced the one shown is another contact, or none.
  if (FollowReplaced()) {
    saved.how = EditSaved::How::kGone;
    return saved;
  }
  read_ahead_.Forget();
  HeldLock record;
  if (const int error = TakeRecord(fd_.get(), who_, n, wait, record, &last_holder_)) {
    if (error == ETIMEDOUT) throw FatalError(Failure::LogHeldTooLong);
    throw TransferFault(error);
  }
  const Transfer read = fd_.ReadFullyAt(&saved.now, kRecordSize, RecordOffset(n));
  if (read.error != 0) throw TransferFault(read.error);
  if (read.bytes < kRecordSize) {
    saved.how = EditSaved::How::kGone;
    return saved;
  }
  FieldMerge merge = MergeFields(shown, edited, saved.now);
  if (!merge.conflicts.empty()) {
    saved.how = EditSaved::How::kConflict;
    saved.conflicts = std::move(merge.conflicts);
    saved.merged = merge.merged;
    return saved;
  }
  {
    const ScopedSignalMask held{SIGTERM, SIGHUP, SIGINT};
    const ssize_t put = RetryInterrupted(
        [&] { return files_.WriteAt(fd_.get(), &merge.merged, kRecordSize, RecordOffset(n)); });
    if (put != static_cast<ssize_t>(kRecordSize))
      throw put < 0 ? TransferFault(errno) : FatalError(Failure::DiskFull);
    if (RetryInterrupted([&] { return files_.Sync(fd_.get()); }) != 0) throw TransferFault(errno);
  }
  current_record_ = merge.merged;
  at_end_ = false;
  return saved;
}

bool LogStore::SetMarkIf(long long n, char expected, char mark, const LockWait& wait) {
  if (n < 1 || n > kLastAddressable) throw FatalError(Failure::BadRecordNumber);
  read_ahead_.Forget();
  HeldLock record;
  if (const int error = TakeRecord(fd_.get(), who_, n, wait, record, &last_holder_)) {
    if (error == ETIMEDOUT) throw FatalError(Failure::LogHeldTooLong);
    throw TransferFault(error);
  }
  char bytes[kRecordSize];
  const Transfer read = fd_.ReadFullyAt(bytes, kRecordSize, RecordOffset(n));
  if (read.error != 0) throw TransferFault(read.error);
  const std::size_t at = offsetof(ContactRecord, confirmed);
  if (read.bytes < kRecordSize || bytes[at] != expected) return false;
  const ssize_t put = RetryInterrupted(
      [&] { return files_.WriteAt(fd_.get(), &mark, 1, RecordOffset(n) + static_cast<off_t>(at)); });
  if (put != 1) throw put < 0 ? TransferFault(errno) : FatalError(Failure::DiskFull);
  return true;
}

void LogStore::SyncLog() {
  if (RetryInterrupted([&] { return files_.Sync(fd_.get()); }) != 0) throw TransferFault(errno);
}

void LogStore::CloseLog() {
  read_ahead_.Forget();
  fd_.Close();  // releases the lock; every record is already on disk
}

}  // namespace duv
