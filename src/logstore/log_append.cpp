#include "logstore/log_append.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "logstore/page_aligned.h"

namespace duv {
namespace {

// Records a write carries: about a MiB.
constexpr std::size_t kBlockRecords = std::size_t{1024} * 1024 / kRecordSize;
// Bytes written between two syncs, so a crash leaves at most this much unsure.
constexpr off_t kCheckpointBytes = off_t{64} * 1024 * 1024;

// A byte far past any log's records, locked by an import: the logbook's lock (flock) and this one
// (an open-file-description lock) do not see each other, so a second import tries this one first
// and learns that an import, not the logbook, holds the log.
constexpr off_t kImportMark = off_t{1} << 62;

int MarkHeldByImport(int fd) {
  struct flock mark {};
  mark.l_type = F_WRLCK;
  mark.l_whence = SEEK_SET;
  mark.l_start = kImportMark;
  mark.l_len = 1;
  return ::fcntl(fd, F_OFD_SETLK, &mark);
}

}  // namespace

int ForEachRecord(FileApi& files, int fd, long long count,
                  const std::function<void(const ContactRecord&, long long number)>& each) {
  PageVector<ContactRecord> block(kBlockRecords);
  for (long long first = 1; first <= count;) {
    const std::size_t want = static_cast<std::size_t>(std::min<long long>(count - first + 1, kBlockRecords));
    const Transfer read = ReadFullyAt(files, fd, block.data(), want * kRecordSize,
                                      static_cast<off_t>(first - 1) * static_cast<off_t>(kRecordSize));
    if (read.error != 0) return read.error;
    const std::size_t whole = read.bytes / kRecordSize;
    for (std::size_t i = 0; i < whole; ++i) each(block[i], first + static_cast<long long>(i));
    if (whole < want) break;  // shortened meanwhile
    first += static_cast<long long>(whole);
  }
  return 0;
}

LogAppend::LogAppend(FileApi& files) : files_(files) {}

LogAppend::~LogAppend() {
  if (fd_.IsOpen() && !committed_) CutBack();
}

int LogAppend::Fail(int error) {
  error_ = error;
  return error;
}

LogAppend::Opened LogAppend::Open(const std::string& path) {
  path_ = path;
  OwnedFd fd = OwnedFd::Open(files_, path.c_str(), O_RDWR);
  if (!fd.IsOpen() && errno == ENOENT) {
    fd = OwnedFd::Open(files_, path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
    created_ = fd.IsOpen();
    // Made by another program in the meantime: that one is the log.
    if (!fd.IsOpen() && errno == EEXIST) fd = OwnedFd::Open(files_, path.c_str(), O_RDWR);
  }
  if (!fd.IsOpen()) {
    Fail(errno);
    return Opened::kFailed;
  }
  auto give_up = [&](Opened why) {
    const int error = errno;
    if (created_) ::unlink(path.c_str());
    created_ = false;
    Fail(error);
    return why;
  };
  // A file system without these locks still has the logbook's: the import goes on unmarked.
  if (MarkHeldByImport(fd.get()) != 0 && (errno == EAGAIN || errno == EACCES)) {
    return give_up(Opened::kHeldByImport);
  }
  if (files_.Lock(fd.get()) != 0) {
    return give_up(errno == EWOULDBLOCK ? Opened::kHeldByLogbook : Opened::kFailed);
  }
  const off_t size = files_.Size(fd.get());
  if (size < 0) return give_up(Opened::kFailed);
  fd_ = std::move(fd);
  length_before_ = size;
  records_before_ = static_cast<long long>(size / static_cast<off_t>(kRecordSize));
  pending_.reserve(kBlockRecords);
  return Opened::kOpen;
}

int LogAppend::ForEachRecordBefore(const std::function<void(const ContactRecord&, long long number)>& each) {
  if (const int error = ForEachRecord(files_, fd_.get(), records_before_, each)) return Fail(error);
  return 0;
}

int LogAppend::Add(const ContactRecord& record) {
  pending_.push_back(record);
  ++added_;
  return pending_.size() >= kBlockRecords ? WritePending() : 0;
}

// The waiting records after those in the file: a short write is carried on from where it stopped.
int LogAppend::WritePending() {
  const char* bytes = reinterpret_cast<const char*>(pending_.data());
  const std::size_t size = pending_.size() * kRecordSize;
  const off_t at = static_cast<off_t>(records_before_ + written_) * static_cast<off_t>(kRecordSize);
  for (std::size_t done = 0; done < size;) {
    const ssize_t put = RetryInterrupted(
        [&] { return files_.WriteAt(fd_.get(), bytes + done, size - done, at + static_cast<off_t>(done)); });
    if (put < 0) return Fail(errno);
    if (put == 0) return Fail(ENOSPC);
    done += static_cast<std::size_t>(put);
  }
  written_ += static_cast<long long>(pending_.size());
  unsynced_ += static_cast<off_t>(size);
  pending_.clear();
  if (unsynced_ >= kCheckpointBytes) {
    if (RetryInterrupted([&] { return files_.Sync(fd_.get()); }) != 0) return Fail(errno);
    unsynced_ = 0;
  }
  return 0;
}

int LogAppend::Commit() {
  if (const int error = WritePending()) return error;
  if (RetryInterrupted([&] { return files_.Sync(fd_.get()); }) != 0) return Fail(errno);
  committed_ = true;
  fd_.Close();  // releases the lock
  return 0;
}

int LogAppend::CutBack() {
  pending_.clear();
  if (created_) {
    // Removed while still locked, so no logbook has begun to use it.
    if (::unlink(path_.c_str()) != 0) return Fail(errno);
  } else {
    if (RetryInterrupted([&] { return files_.Truncate(fd_.get(), length_before_); }) != 0) return Fail(errno);
    if (RetryInterrupted([&] { return files_.Sync(fd_.get()); }) != 0) return Fail(errno);
  }
  added_ = written_ = 0;
  committed_ = true;  // nothing left to cut
  fd_.Close();
  return 0;
}

}  // namespace duv
