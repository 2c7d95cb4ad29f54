// Many records added to the end of the log at once, all of them or none: the import's way in.
//
// The records are gathered first, without any lock, while the import reads and plans (a block in
// memory, the rest in a file of their own: logstore/pending_records.h); Commit then
// adds them through the shared append (logstore/shared_log.h), under the tail lock for the write
// alone, after handing the import whatever other writers added meanwhile so that it can pass over
// what it would add twice. A failed write leaves the log as the lock found it, others' records
// included. A process killed outright (SIGKILL, a crash) during the write leaves whole records up
// to where the writing stopped; the logbook and the next append count whole records only and write
// over any piece of one.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "logstore/contact_record.h"
#include "logstore/file_api.h"
#include "logstore/log_locks.h"
#include "logstore/owned_fd.h"
#include "logstore/pending_records.h"
#include "logstore/shared_log.h"

namespace duv {

// Calls `each` with every whole record of the `count` at the start of an open log, record 1 first,
// read a large block at a time. Gives 0, or the errno of the read that failed.
int ForEachRecord(FileApi& files, int fd, long long count,
                  const std::function<void(const ContactRecord&, long long number)>& each);

class LogAppend {
 public:
  enum class Opened {
    kOpen,
    kHeldByLogbook,  // a logbook of the earlier version holds the log alone
    kHeldByImport,   // an import of the earlier version does
    kNotShared,      // on FUSE, not allowed by the settings
    kFailed,
  };

  // The log through `files`; the records gathered for it through `spill_files`.
  explicit LogAppend(FileApi& files = PosixFiles(), LogWriter who = LogWriter::kImport,
                     FileApi& spill_files = PosixFiles());
  ~LogAppend();  // a log this append made and left empty is removed
  LogAppend(const LogAppend&) = delete;
  LogAppend& operator=(const LogAppend&) = delete;

  // Opens the log for reading and writing, creating it when missing. kFailed leaves error() set.
  Opened Open(const std::string& path, bool fuse_allowed = false);

  long long records_before() const { return records_before_; }
  long long added() const { return pending_.size(); }
  // Of those, how many wait in the file beside the log rather than in memory.
  long long spilled() const { return pending_.spilled(); }
  // The records the log held after Commit; who held the tail when Commit timed out.
  long long records_after() const { return records_after_; }
  long long passed_over() const { return passed_over_; }
  LockHolder holder() const { return holder_; }
  // The errno of the last call that failed.
  int error() const { return error_; }
  // After a failed Commit whose records could not be taken back out: why, and how many may remain.
  int cut_back_error() const { return cut_back_error_; }
  long long may_remain() const { return may_remain_; }

  // The records the log held when it was opened. 0 or errno.
  int ForEachRecordBefore(const std::function<void(const ContactRecord&, long long number)>& each);

  // Adds one record after those before it and those added. 0.
  int Add(const ContactRecord& record);
  // Everything added written at the log's true end and durable: `meanwhile` first hears what other
  // writers added since the opening, then `keep` decides for each record (true: add it). 0 or errno,
  // the log then as the lock found it.
  struct Recheck {
    std::function<void(const ContactRecord& record, long long number)> meanwhile;
    std::function<bool(const ContactRecord& record)> keep;
    // Asked between two blocks of the write: true stops it (EINTR), nothing added.
    std::function<bool()> stop;
  };
  int Commit(const Recheck& recheck = {}, const LockWait& wait = {});
  // Nothing added: the log stays as it is (a log this append made and nobody wrote is removed). 0 or
  // errno.
  int CutBack();

  // The shared append's own options, for tests that race writers.
  std::function<void()> under_lock;

 private:
  int Fail(int error);

  FileApi& files_;
  LogWriter who_;
  std::string path_;
  OwnedFd fd_;
  bool created_ = false;
  bool done_ = false;
  long long records_before_ = 0;
  long long records_after_ = 0;
  long long passed_over_ = 0;
  LockHolder holder_ = LockHolder::kNobody;
  PendingRecords pending_;
  int error_ = 0;
  int cut_back_error_ = 0;
  long long may_remain_ = 0;
};

}  // namespace duv
