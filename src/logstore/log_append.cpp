/*
 * Gathers records in pending_ without touching the log, then hands them over in one shared append.
 * Open joins the log's sharing, counts its whole records and only then keeps the descriptor;
 * ForEachRecordBefore, Add and Commit follow in that order. Commit or CutBack ends the object's
 * work by setting done_, and the destructor cuts back whatever was opened and not ended.
 */
#include "logstore/log_append.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "logstore/page_aligned.h"

namespace duv {
namespace {

// Records a read carries: about a MiB.
constexpr std::size_t kBlockRecords = std::size_t{1024} * 1024 / kRecordSize;

}  // namespace

int ForEachRecord(FileApi& files, int fd, long long count,
                  const std::function<void(const ContactRecord&, long long number)>& each) {
  // A block is 1048576 / 45 = 23301 records, so a count of 50000 is read as 23301, 23301 and 3398,
  // starting at records 1, 23302 and 46603.
  PageVector<ContactRecord> block(kBlockRecords);
  for (long long first = 1; first <= count;) {
    const std::size_t want = static_cast<std::size_t>(std::min<long long>(count - first + 1, kBlockRecords));
    const Transfer read = ReadFullyAt(files, fd, block.data(), want * kRecordSize,
                                      static_cast<off_t>(first - 1) * static_cast<off_t>(kRecordSize));
    if (read.error != 0) return read.error;
    const std::size_t whole = read.bytes / kRecordSize;
    for (std::size_t i = 0; i < whole; ++i) each(block[i], first + static_cast<long long>(i));
    // Fewer records than the count is no error: the caller gets those that were there and 0.
    // Without this break a file that ended early would be read at the same place forever.
    if (whole < want) break;  // shortened meanwhile
    first += static_cast<long long>(whole);
  }
  return 0;
}

LogAppend::LogAppend(FileApi& files, LogWriter who, FileApi& spill_files)
    : files_(files), who_(who), pending_(spill_files) {}

LogAppend::~LogAppend() {
  // A failed Commit leaves done_ false, so a log made here and still empty is removed on this path
  // too.
  if (fd_.IsOpen() && !done_) CutBack();
}

int LogAppend::Fail(int error) {
  error_ = error;
  return error;
}

LogAppend::Opened LogAppend::Open(const std::string& path, bool fuse_allowed) {
  path_ = path;
  OwnedFd fd = OwnedFd::Open(files_, path.c_str(), O_RDWR);
  if (!fd.IsOpen() && errno == ENOENT) {
    // O_EXCL makes success mean that this call made the file, and created_ is what later permits
    // its removal.
    fd = OwnedFd::Open(files_, path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
    created_ = fd.IsOpen();
    // Made by another program in the meantime: that one is the log.
    if (!fd.IsOpen() && errno == EEXIST) fd = OwnedFd::Open(files_, path.c_str(), O_RDWR);
  }
  if (!fd.IsOpen()) {
    Fail(errno);
    return Opened::kFailed;
  }
  auto give_up = [&](Opened why, int error) {
    if (created_) ::unlink(path.c_str());
    created_ = false;
    Fail(error);
    return why;
  };
  const Joined joined = JoinSharing(files_, fd.get(), fuse_allowed);
  switch (joined.how) {
    case Joined::How::kJoined:
      break;
    case Joined::How::kHeld:
      return give_up(
          joined.holder == LockHolder::kEarlierImport ? Opened::kHeldByImport : Opened::kHeldByLogbook,
          EWOULDBLOCK);
    case Joined::How::kNotShared:
      return give_up(Opened::kNotShared, EPERM);
    case Joined::How::kFailed:
      return give_up(Opened::kFailed, joined.error);
  }
  const long long whole = WholeRecordsNow(files_, fd.get(), who_);
  if (whole < 0) return give_up(Opened::kFailed, errno);
  // Until here the descriptor is local, so after a failed Open the destructor finds fd_ closed and
  // does nothing; give_up has already removed a file made here.
  fd_ = std::move(fd);
  records_before_ = whole;
  // Beside the log, on its file system, the room its records will take; else where temporary
  // files go.
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  const char* temporary = std::getenv("TMPDIR");
  pending_.SpillInto({folder.empty() ? std::string(".") : folder.string(),
                      temporary != nullptr && *temporary != '\0' ? temporary : "/tmp"});
  return Opened::kOpen;
}

int LogAppend::ForEachRecordBefore(const std::function<void(const ContactRecord&, long long number)>& each) {
  if (const int error = ForEachRecord(files_, fd_.get(), records_before_, each)) return Fail(error);
  return 0;
}

int LogAppend::Add(const ContactRecord& record) {
  pending_.Add(record);
  return 0;
}

int LogAppend::Commit(const Recheck& recheck, const LockWait& wait) {
  AppendOptions options;
  options.wait = wait;
  // Records past this count are the ones other writers added since Open.
  options.known = records_before_;
  options.meanwhile = recheck.meanwhile;
  options.keep = recheck.keep;
  options.stop = recheck.stop;
  if (under_lock) options.under_lock = [this](long long) { under_lock(); };
  const Appended appended = AppendRecords(files_, fd_.get(), who_, pending_, options);
  holder_ = appended.holder;
  cut_back_error_ = appended.cut_back_error;
  may_remain_ = appended.may_remain;
  // The holder and the cut-back results are copied before this return because they matter when the
  // append failed.
  if (appended.error != 0) return Fail(appended.error);
  records_after_ = appended.records;
  passed_over_ = appended.passed_over;
  pending_.Clear();
  done_ = true;
  fd_.Close();
  return 0;
}

int LogAppend::CutBack() {
  pending_.Clear();
  done_ = true;
  if (created_ && fd_.IsOpen()) {
    // Removed under the tail lock, and only while nobody has written to it.
    HeldLock tail;
    // If the tail is not obtained or the log has grown, the file stays and the result is still 0;
    // only a refused unlink is an error.
    if (TakeTail(fd_.get(), who_, true, LockWait{}, tail) == 0 && files_.Size(fd_.get()) == 0 &&
        ::unlink(path_.c_str()) != 0) {
      const int error = errno;
      fd_.Close();
      return Fail(error);
    }
  }
  fd_.Close();
  return 0;
}

}  // namespace duv
