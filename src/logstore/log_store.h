// The log file "record.dat": record n at byte (n - 1) x 45, the record count and the one record
// buffer every read and write passes through.
//
// The log is shared with the other logbooks and the ADIF tool (logstore/shared_log.h): a new contact
// goes to the log's true end under the tail lock, and the record count follows the file, which
// Follow checks, as the main menu does on every tick of its clock. Every write is made durable
// before it returns, with the termination signals held off meanwhile. Reads are served from a
// read-ahead block that every write clears; it is also dropped whenever a screen starts a pass
// over the log, and a record about to be rewritten is read from the file itself.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "logstore/contact_record.h"
#include "logstore/file_api.h"
#include "logstore/log_locks.h"
#include "logstore/owned_fd.h"
#include "logstore/read_ahead.h"

namespace duv {

// The log's name: the program opens it in the current directory, and duvlog-adif by default.
inline constexpr const char* kLogFileName = "record.dat";

class LogStore {
 public:
  // The file layer is a seam so tests can make it refuse, fill up or fail; the read-ahead block's
  // memory one so a benchmark can hand it out anywhere in a page. The log is written as a logbook
  // unless `who` says otherwise.
  explicit LogStore(FileApi& files = PosixFiles(), RawMemory& block_memory = HeapMemory());
  LogStore(FileApi& files, LogWriter who, RawMemory& block_memory = HeapMemory());
  ~LogStore();
  LogStore(const LogStore&) = delete;
  LogStore& operator=(const LogStore&) = delete;

  // Opens or creates the log, joins its sharing, sets RecordCount(), clears the end flag. Throws
  // FatalError: LogInUse and LogInUseByEarlierImport when a program of the earlier version holds
  // the log alone, LogNotShareable on FUSE unless `fuse_allowed`.
  void OpenLog(const std::string& path = kLogFileName, bool fuse_allowed = false);

  // What Follow found.
  enum class Change { kSame, kGrown, kShrunk, kReplaced };
  // The log as it is now: RecordCount() follows the file, and a log replaced under the program (the
  // path names another file now: a rename over it, sed -i) is opened afresh, so that nothing more is
  // written to the old one. Throws FatalError when the new file cannot be opened.
  Change Follow();
  // The shortening or replacing Follow found since the last call (kShrunk, kReplaced, the later
  // of the two), or kSame: for the operator to be told once.
  Change TakeNotice() { return std::exchange(notice_, Change::kSame); }
  // The new contact in CurrentRecord() added at the log's true end, durable before it returns: the
  // number it got, also handed to `numbered`, when given, once known and before the write. A wait
  // for another writer past `wait.tell_after` is told through `wait.waiting`; past the deadline,
  // FatalError(LogHeldTooLong).
  long long AppendContact(const LockWait& wait = {}, const std::function<void(long long)>& numbered = {});
  // An edit of record n saved under that record's lock, after reading it again: `shown` is the
  // record as the operator was shown it, `edited` as the operator left it. Unchanged since, or
  // changed by another writer only in fields the edit left alone, the merge is written (and left in
  // CurrentRecord()); a field both changed differently stops it, nothing written, with the record as
  // it is now, for the operator to choose and save again with that as `shown`. A record no longer
  // in the log (cut short by another program) is never written.
  struct EditSaved {
    enum class How { kWritten, kConflict, kGone } how = How::kWritten;
    ContactRecord now{};                 // the record as the log held it at the save
    ContactRecord merged{};              // with kConflict: the merge, the edit's values where both changed
    std::vector<std::size_t> conflicts;  // with kConflict: places in kRecordFields
  };
  EditSaved SaveEdit(long long n, const ContactRecord& shown, const ContactRecord& edited,
                     const LockWait& wait = {});
  // Record n's mark set to `mark` under the record's lock, but only while it still reads
  // `expected`: false when another writer changed it meanwhile, or the record is no longer in the
  // log. Durable once SyncLog returns.
  bool SetMarkIf(long long n, char expected, char mark, const LockWait& wait = {});
  // How long a save waits for another writer before LogHeldTooLong: 30 s, shorter in tests.
  std::chrono::milliseconds SaveDeadline() const { return save_deadline_; }
  void SetSaveDeadline(std::chrono::milliseconds deadline) { save_deadline_ = deadline; }
  // Who held the log when LogHeldTooLong was thrown.
  LockHolder LastHolder() const { return last_holder_; }
  // Fills CurrentRecord() from record n (n >= 1); past the end of the file the missing bytes are 0
  // and the end flag is set.
  void ReadContact(long long n);
  // Writes CurrentRecord() as record n (n >= 1), durable before it returns.
  void WriteContact(long long n);
  // Rewrites only `bytes` at `offset` within record n (n >= 1, already in the file), in one write, so
  // that the record is never seen half changed; durable once SyncLog returns. For many small changes
  // made in one go, where a sync after each would cost more than all the rest.
  void WriteInPlace(long long n, std::size_t offset, std::string_view bytes);
  void SyncLog();
  // A screen starts a pass over the log: nothing read ahead before is served again, so the pass
  // reads the file as it is on disk now.
  void BeginPass() { read_ahead_.Forget(); }
  // ReadContact(n) from the file, not from what was read ahead: for a record the operator is shown
  // and may have written back whole.
  void ReadContactAfresh(long long n) {
    read_ahead_.Forget();
    ReadContact(n);
  }
  // Whole records from n on, at most up to record `last`, in place in the block read ahead for them
  // (read now when it does not hold record n), record n first: what a scan compares without copying
  // each record out. Empty when the file does not hold record n whole or its read fails:
  // ReadContact(n) then gives what the record holds, or its failure. CurrentRecord() is left alone.
  std::string_view RecordsFrom(long long n, long long last);
  bool LogAtEnd() const { return at_end_; }
  void CloseLog();  // releases the lock; closing again does nothing
  bool IsOpen() const { return fd_.IsOpen(); }
  // Why the log could be opened for reading only (EACCES, EROFS, ...), or 0 when it can be written.
  int WriteRefused() const { return write_refused_; }

  long long RecordCount() const { return record_count_; }
  void RaiseRecordCount() { ++record_count_; }

  // The one record buffer: what ReadContact filled, what WriteContact and AppendContact write.
  const ContactRecord& CurrentRecord() const { return current_record_; }
  void SetCurrentRecord(const ContactRecord& record) { current_record_ = record; }

 private:
  int OpenForTheRun(const std::string& path, int& write_refused);
  void ReadPlainly(off_t offset);
  bool StillNamedByPath() const;
  // Opens the file the path names now, when that is no longer the one open: true when it did.
  bool FollowReplaced();

  FileApi& files_;
  LogWriter who_;
  OwnedFd fd_;
  std::string path_;
  bool fuse_allowed_ = false;
  int write_refused_ = 0;
  LockHolder last_holder_ = LockHolder::kNobody;
  Change notice_ = Change::kSame;
  std::chrono::milliseconds save_deadline_{30'000};
  long long record_count_ = 0;
  ContactRecord current_record_{};
  off_t length_ = 0;  // the file's length, as this store has left it
  bool at_end_ = false;
  ReadAhead read_ahead_;
};

}  // namespace duv
