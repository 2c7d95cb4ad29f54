// One log shared by every program that writes it: the logbooks, the ADIF tool's import, confirm and
// listener. Each opens the log itself and joins the sharing; records are added only at the log's
// true end, found under the tail lock at the moment of the write, so no writer writes over
// another's records and a torn piece left by a crash is written over.
#pragma once

#include <sys/types.h>

#include <functional>
#include <span>
#include <string>

#include "logstore/contact_record.h"
#include "logstore/file_api.h"
#include "logstore/log_locks.h"
#include "logstore/pending_records.h"

namespace duv {

// Where the log lies, as far as its sharing goes.
enum class LogFolder {
  kLocal,    // a local disk: locks bind every program on this machine
  kNetwork,  // NFS: the locks reach the server and every client
  kFuse,     // FUSE (sshfs and the like): the locks stop at this machine
};

// The folder of an open log, from fstatfs.
LogFolder FolderOf(int fd);

struct Joined {
  enum class How {
    kJoined,
    kHeld,       // a program of the earlier version holds the log alone: `holder` says which
    kNotShared,  // on FUSE, and not allowed by the settings
    kFailed,     // `error` says why
  };
  How how = How::kJoined;
  LockHolder holder = LockHolder::kNobody;
  int error = 0;
};

// Joins the sharing of an open log for as long as `fd` stays open: on a local disk a shared flock,
// which a program of the earlier version (an exclusive one) refuses and is refused by. On FUSE only
// when `fuse_allowed` (the operator says no other machine uses the folder).
Joined JoinSharing(FileApi& files, int fd, bool fuse_allowed);

// The log's whole records now, the size read between two appends (under the tail's shared lock):
// never a record an import adds and may still take back. -1 with errno set on failure.
long long WholeRecordsNow(FileApi& files, int fd, LogWriter who, const LockWait& wait = {});

// The size of an open log read between two appends, for a reader that opened it for reading only
// (an export, the award tables): what it then reads is the log as it was before an append or as
// it is after, never records an import may still take back. Where the file system has no locks,
// the size as it is. -1 with errno set on failure.
off_t SizeBetweenAppends(FileApi& files, int fd, const LockWait& wait = {});

struct AppendOptions {
  LockWait wait;
  // The records this writer has already looked at. Those other writers added after them are given
  // to `meanwhile`, under the lock and before anything is written, record `known` + 1 first.
  long long known = -1;
  std::function<void(const ContactRecord& record, long long number)> meanwhile;
  // Asked for each record to add, in order, once `meanwhile` has had its records: false passes it
  // over.
  std::function<bool(const ContactRecord& record)> keep;
  // Sync every this many bytes as well as at the end, so that a crash leaves at most this much unsure.
  off_t checkpoint_bytes = off_t{64} * 1024 * 1024;
  // A short write is carried on where it stopped (as the kernel allows), or taken as a full disk.
  bool carry_on_short_writes = true;
  // A failed sync takes the records back out (all or none), or leaves them, with the error: written,
  // only their reaching the disk in doubt.
  bool cut_back_unsynced = true;
  // Asked between two blocks of the write: true stops it, with EINTR, the log then as the lock found
  // it (a signal the writer caught, say).
  std::function<bool()> stop;
  // Called under the lock once the end is known, before the write, with the number the first record
  // to add gets: a screen shows it, a test races writers there.
  std::function<void(long long first)> under_lock;
};

struct Appended {
  int error = 0;              // 0, or the errno that stopped it: then none of the records is in the log, but
                              // for a failed sync without cut_back_unsynced, where `written` says what is
  LockHolder holder{};        // with ETIMEDOUT, who held the tail at the deadline
  long long first = 0;        // the number the first record written got (0: none written)
  long long written = 0;      // records written
  long long passed_over = 0;  // records `keep` turned down
  long long records = 0;      // whole records in the log after the append
  // When a failed append could not be taken back out: the errno of that, and how many of its
  // records may be at the log's end.
  int cut_back_error = 0;
  long long may_remain = 0;
};

// Adds `records` at the true end of the open, joined log `fd`, durable before the lock is let go.
Appended AppendRecords(FileApi& files, int fd, LogWriter who, std::span<const ContactRecord> records,
                       const AppendOptions& options = {});
// The same for records handed over a block at a time; a block that cannot be read fails the append
// as a write would.
Appended AppendRecords(FileApi& files, int fd, LogWriter who, RecordBlocks& records,
                       const AppendOptions& options = {});

}  // namespace duv
