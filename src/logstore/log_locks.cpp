#include "logstore/log_locks.h"

#include <fcntl.h>

#include <cerrno>
#include <thread>
#include <utility>

#include "logstore/contact_record.h"
#include "logstore/owned_fd.h"
#include "logstore/shared_log.h"

namespace duv {
namespace {

constexpr int kWriters = 5;
// The writer's byte beside the tail, and the one beside a record's lock.
constexpr off_t kTailRoles = kTailByte + 1;
constexpr off_t kRecordRoles = kTailByte + 1 + kWriters;

off_t RoleByte(off_t base, LogWriter who) { return base + static_cast<off_t>(who); }

struct flock Range(short type, off_t start, off_t length) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = start;
  range.l_len = length;
  return range;
}

// One try: 0, EAGAIN when another holds it, or the errno of the refusal.
int TryOnce(int fd, short type, off_t start, off_t length) {
  struct flock range = Range(type, start, length);
  if (RetryInterrupted([&] { return ::fcntl(fd, F_OFD_SETLK, &range); }) == 0) return 0;
  return errno == EACCES ? EAGAIN : errno;
}

void Unlock(int fd, off_t start, off_t length) {
  struct flock range = Range(F_UNLCK, start, length);
  RetryInterrupted([&] { return ::fcntl(fd, F_OFD_SETLK, &range); });
}

bool Stops(int fd, short type, off_t start, off_t length) {
  struct flock range = Range(type, start, length);
  if (::fcntl(fd, F_OFD_GETLK, &range) != 0) return false;
  return range.l_type != F_UNLCK;
}

}  // namespace

std::string_view HolderName(LockHolder holder) {
  switch (holder) {
    case LockHolder::kNobody:
      return "nobody";
    case LockHolder::kLogbook:
      return "a running logbook";
    case LockHolder::kImport:
      return "an import";
    case LockHolder::kConfirm:
      return "a confirm";
    case LockHolder::kListener:
      return "a listener";
    case LockHolder::kReader:
      return "a reader of the log";
    case LockHolder::kEarlierLogbook:
      return "a logbook of an earlier version";
    case LockHolder::kEarlierImport:
      return "an import of an earlier version";
    case LockHolder::kOther:
      break;
  }
  return "another program";
}

HeldLock::HeldLock(HeldLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), start_(other.start_), length_(other.length_), role_(other.role_) {}

HeldLock& HeldLock::operator=(HeldLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
    start_ = other.start_;
    length_ = other.length_;
    role_ = other.role_;
  }
  return *this;
}

void HeldLock::Release() {
  if (fd_ < 0) return;
  const int saved = errno;
  if (start_ == kTailByte) {
    // The tail and the writer's byte after it go in one call, at once: the bytes between them are
    // other kinds' bytes, which this open log never holds beside its own hold of the tail.
    Unlock(fd_, kTailByte, role_ - kTailByte + 1);
  } else {
    // The lock first, the writer's byte after, so that one who finds the lock held finds its holder.
    Unlock(fd_, start_, length_);
    Unlock(fd_, role_, 1);
  }
  fd_ = -1;
  errno = saved;
}

LockHolder WhoHolds(int fd, short type, off_t start, off_t length) {
  if (!Stops(fd, type, start, length)) return LockHolder::kNobody;
  const bool tail = start == kTailByte;
  const off_t roles = tail ? kTailRoles : kRecordRoles;
  static constexpr LockHolder kByRole[kWriters] = {LockHolder::kLogbook, LockHolder::kImport,
                                                   LockHolder::kConfirm, LockHolder::kListener,
                                                   LockHolder::kReader};
  for (int role = 0; role < kWriters; ++role) {
    if (Stops(fd, F_WRLCK, roles + role, 1)) return kByRole[role];
  }
  if (!Stops(fd, type, start, length)) return LockHolder::kNobody;  // let go meanwhile
  // Only the earlier version's import takes the tail without a writer's byte.
  return tail ? LockHolder::kEarlierImport : LockHolder::kOther;
}

int TakeLock(int fd, LogWriter who, short type, off_t start, off_t length, const LockWait& wait,
             HeldLock& held, LockHolder* holder) {
  using Clock = std::chrono::steady_clock;
  held.Release();
  const off_t role = RoleByte(start == kTailByte ? kTailRoles : kRecordRoles, who);
  const Clock::time_point begun = Clock::now();
  bool told = false;
  auto pause = std::chrono::microseconds(200);
  std::chrono::microseconds longest_pause{0};
  for (;;) {
    // The writer's byte is shared by every writer of a kind; it is taken first, so that the lock
    // is never seen held without it.
    int error = TryOnce(fd, F_RDLCK, role, 1);
    if (error == EBADF) error = TryOnce(fd, F_WRLCK, role, 1);  // a log open for writing only
    if (error == 0) {
      error = TryOnce(fd, type, start, length);
      if (error == 0) {
        held.fd_ = fd;
        held.start_ = start;
        held.length_ = length;
        held.role_ = role;
        return 0;
      }
      Unlock(fd, role, 1);
    }
    if (error != EAGAIN) return error;
    const Clock::duration waited = Clock::now() - begun;
    if (waited >= wait.deadline) {
      if (holder != nullptr) *holder = WhoHolds(fd, type, start, length);
      return ETIMEDOUT;
    }
    if (!told && waited >= wait.tell_after && wait.waiting) {
      told = true;
      wait.waiting(WhoHolds(fd, type, start, length));
    }
    // A hold on a local disk lasts about one sync, a fraction of a millisecond, so tries there come
    // at least every millisecond: a longer sleep leaves the tail free while every writer sleeps. On
    // NFS each try is a call to the server, and holds last longer: they come further apart there.
    if (longest_pause.count() == 0)
      longest_pause =
          FolderOf(fd) == LogFolder::kNetwork ? std::chrono::milliseconds(5) : std::chrono::milliseconds(1);
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, longest_pause);
  }
}

int TakeTail(int fd, LogWriter who, bool exclusive, const LockWait& wait, HeldLock& held,
             LockHolder* holder) {
  int error = TakeLock(fd, who, exclusive ? F_WRLCK : F_RDLCK, kTailByte, 1, wait, held, holder);
  // A log open for writing only cannot be read-locked; the exclusive lock serves the reader too.
  if (error == EBADF && !exclusive) error = TakeLock(fd, who, F_WRLCK, kTailByte, 1, wait, held, holder);
  return error;
}

int TakeRecord(int fd, LogWriter who, long long n, const LockWait& wait, HeldLock& held, LockHolder* holder) {
  constexpr auto kBytes = static_cast<off_t>(kRecordSize);
  return TakeLock(fd, who, F_WRLCK, static_cast<off_t>(n - 1) * kBytes, kBytes, wait, held, holder);
}

}  // namespace duv
