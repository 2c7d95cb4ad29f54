// The locks by which several programs write one log: open-file-description byte-range locks on
// record.dat itself (they reach other machines over NFSv4, and a process that dies loses them at
// once), never a lock file and never O_APPEND.
//
// The bytes, all of them far past any record so that no lock of a record meets them:
// - the tail byte, 2^62: taken exclusively by whoever adds records, for the write alone, and
//   shared by a reader that wants the log's size between two appends. It is the byte the import of
//   the earlier version locked for its whole run, so that import still shuts every new writer out.
// - one byte per kind of writer after it, taken shared beside the tail, and another beside a
//   record's lock: a writer that has to wait looks at them to say who holds what it waits for.
// A record's own 45 bytes are locked while an edit or a mark is written into it.
//
// Programs of the earlier version held the whole log with an exclusive flock; these programs take
// it shared, on a local disk, so that the two keep each other out in either order of starting.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string_view>

namespace duv {

// Who writes: each program says what it is, so that one that waits can be told whom for.
// A reader (an export, the award tables) takes the tail only to read the size between two appends.
enum class LogWriter { kLogbook, kImport, kConfirm, kListener, kReader };

// Who holds a lock another writer waits for.
enum class LockHolder {
  kNobody,
  kLogbook,
  kImport,
  kConfirm,
  kListener,
  kReader,
  kEarlierLogbook,
  kEarlierImport,
  kOther
};

// "a running logbook", "an import", "a confirm", "a listener", "a reader of the log", "a logbook of an
// earlier version", "an import of an earlier version", "another program" (and "nobody").
std::string_view HolderName(LockHolder holder);

inline constexpr off_t kTailByte = off_t{1} << 62;

// How a wait for a lock goes: tries that do not block (a blocking wait on NFS backs off by seconds),
// a short sleep between them, and a deadline. `waiting`, when set, hears once that the wait has
// gone on past `tell_after`, with the holder as far as it can be told.
struct LockWait {
  std::chrono::milliseconds deadline{30'000};
  std::chrono::milliseconds tell_after{1'000};
  std::function<void(LockHolder)> waiting;
};

// One lock held on an open log, released when the object goes (or the process ends).
class HeldLock {
 public:
  HeldLock() = default;
  ~HeldLock() { Release(); }
  HeldLock(HeldLock&& other) noexcept;
  HeldLock& operator=(HeldLock&& other) noexcept;
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

  bool held() const { return fd_ >= 0; }
  void Release();

 private:
  friend int TakeLock(int fd, LogWriter who, short type, off_t start, off_t length, const LockWait& wait,
                      HeldLock& held, LockHolder* holder);
  int fd_ = -1;
  off_t start_ = 0;
  off_t length_ = 0;
  off_t role_ = 0;  // the writer's byte taken beside it
};

// Takes [start, start + length) as `type` (F_RDLCK or F_WRLCK) into `held`: 0, ETIMEDOUT at the
// deadline (with `holder`, when given, set to who held it then), or the errno of a refused call.
int TakeLock(int fd, LogWriter who, short type, off_t start, off_t length, const LockWait& wait,
             HeldLock& held, LockHolder* holder = nullptr);

// The tail taken for an append (exclusive) or to read the size between appends (shared).
int TakeTail(int fd, LogWriter who, bool exclusive, const LockWait& wait, HeldLock& held,
             LockHolder* holder = nullptr);

// Record n's 45 bytes taken exclusively.
int TakeRecord(int fd, LogWriter who, long long n, const LockWait& wait, HeldLock& held,
               LockHolder* holder = nullptr);

// Who holds a lock that stops `type` on [start, start + length) now, as far as the writers' bytes
// tell; kNobody when nothing stops it.
LockHolder WhoHolds(int fd, short type, off_t start, off_t length);

}  // namespace duv
