// Many records added to the end of the log at once, all of them or none: the import's way in.
//
// The log is held under the lock the logbook takes, and marked as held by an import, so that a
// second import is told apart from a running logbook. Records go out in large writes, made durable
// at checkpoints and at the end. Until Commit succeeds the log can be cut back to the length it had
// before, and is, when the append is dropped without a Commit. A process killed outright (SIGKILL,
// a crash) leaves whole records up to where the writing stopped; the logbook and the next append
// count whole records only and write over any piece of one.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "logstore/contact_record.h"
#include "logstore/file_api.h"
#include "logstore/owned_fd.h"

namespace duv {

// Calls `each` with every whole record of the `count` at the start of an open log, record 1 first,
// read a large block at a time. Gives 0, or the errno of the read that failed.
int ForEachRecord(FileApi& files, int fd, long long count,
                  const std::function<void(const ContactRecord&, long long number)>& each);

class LogAppend {
 public:
  enum class Opened { kOpen, kHeldByLogbook, kHeldByImport, kFailed };

  explicit LogAppend(FileApi& files = PosixFiles());
  ~LogAppend();  // cuts back whatever was added and not committed
  LogAppend(const LogAppend&) = delete;
  LogAppend& operator=(const LogAppend&) = delete;

  // Opens the log for reading and writing, creating it when missing. kFailed leaves error() set.
  Opened Open(const std::string& path);

  long long records_before() const { return records_before_; }
  long long added() const { return added_; }
  // The errno of the last call that failed.
  int error() const { return error_; }

  // The records the log held when it was opened. 0 or errno.
  int ForEachRecordBefore(const std::function<void(const ContactRecord&, long long number)>& each);

  // Adds one record after those before it and those added; written when a block is full. 0 or errno.
  int Add(const ContactRecord& record);
  // Everything added written and durable. 0 or errno; after a failure it can still be cut back.
  int Commit();
  // Back to the length the log had before (a log this append created is removed), durable. 0 or
  // errno, with the log then as the failed cut left it.
  int CutBack();

 private:
  int WritePending();
  int Fail(int error);

  FileApi& files_;
  std::string path_;
  OwnedFd fd_;
  bool created_ = false;
  bool committed_ = false;
  off_t length_before_ = 0;
  long long records_before_ = 0;
  long long added_ = 0;    // records written or waiting
  long long written_ = 0;  // of those, in the file
  off_t unsynced_ = 0;     // bytes written since the last checkpoint
  std::vector<ContactRecord> pending_;
  int error_ = 0;
};

}  // namespace duv
