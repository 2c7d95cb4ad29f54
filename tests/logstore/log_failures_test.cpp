// The log store's failures through a file layer that refuses, fills up and fails on demand: the
// order in which the log is opened, each refusal's message, and the durable, signal-safe write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <vector>

#include "log_test_kit.h"
#include "support/fault_files.h"
#include "support/test_station.h"

namespace duv::testing {
namespace {

using Call = FaultFiles::Call;
using Fault = FaultFiles::Fault;

// The refusal is tied to one exact set of flags, so a fault for `O_RDWR` leaves the later
// `O_WRONLY` attempt alone, and one for `O_RDWR|O_CREAT` leaves the first plain `O_RDWR` to fail
// or succeed by itself.
Fault OpenFails(int flags, int error) { return {.call = Call::kOpen, .error = error, .open_flags = flags}; }

// Two records of 45 bytes, so the file is 90 bytes long and record 3 would start at offset 90.
const std::string kTwoRecords = RecordBytes("K1AB") + RecordBytes("K2CD");

// The rule the rows spell out: a missing file leads to the create attempt; `EACCES`, `EPERM` or
// `EROFS` on read and write leads to write only and then read only; any other error ends the
// opening at once with its message. `EMFILE` on the second attempt therefore stops before
// `O_RDONLY` is tried.
TEST(LogFailures, TheOrderOfAttemptsWhenOpening) {
  const int kCreate = O_RDWR | O_CREAT;
  const struct {
    const char* name;
    // When false, the first `O_RDWR` fails with a real `ENOENT`, so those rows need no fault to
    // reach the create attempt.
    bool file_exists;
    std::vector<Fault> faults;
    // Every open call in order, the failed ones included; an attempt too many fails the row just
    // as a missing one does.
    std::vector<std::string> opens;
    std::optional<Failure> message;  // nothing: the log opens
  } cases[] = {
      {"read and write", true, {}, {"Open O_RDWR"}, std::nullopt},
      {"missing, created", false, {}, {"Open O_RDWR", "Open O_RDWR|O_CREAT 0666"}, std::nullopt},
      {"write only after a refusal",
       true,
       {OpenFails(O_RDWR, EACCES)},
       {"Open O_RDWR", "Open O_WRONLY"},
       std::nullopt},
      {"read only after two refusals",
       true,
       {OpenFails(O_RDWR, EACCES), OpenFails(O_WRONLY, EACCES)},
       {"Open O_RDWR", "Open O_WRONLY", "Open O_RDONLY"},
       std::nullopt},
      {"read only on a write-protected disk",
       true,
       {OpenFails(O_RDWR, EROFS), OpenFails(O_WRONLY, EPERM)},
       {"Open O_RDWR", "Open O_WRONLY", "Open O_RDONLY"},
       std::nullopt},
      {"no access at all",
       true,
       {OpenFails(O_RDWR, EACCES), OpenFails(O_WRONLY, EACCES), OpenFails(O_RDONLY, EACCES)},
       {"Open O_RDWR", "Open O_WRONLY", "Open O_RDONLY"},
       Failure::PermissionDenied},
      {"read-only after EPERM refused too",
       true,
       {OpenFails(O_RDWR, EPERM), OpenFails(O_WRONLY, EPERM), OpenFails(O_RDONLY, EPERM)},
       {"Open O_RDWR", "Open O_WRONLY", "Open O_RDONLY"},
       Failure::PermissionDenied},
      {"write-protected disk, file unreadable",
       true,
       {OpenFails(O_RDWR, EROFS), OpenFails(O_WRONLY, EROFS), OpenFails(O_RDONLY, EACCES)},
       {"Open O_RDWR", "Open O_WRONLY", "Open O_RDONLY"},
       Failure::PermissionDenied},
      {"out of descriptors on the second attempt",
       true,
       {OpenFails(O_RDWR, EACCES), OpenFails(O_WRONLY, EMFILE)},
       {"Open O_RDWR", "Open O_WRONLY"},
       Failure::TooManyFiles},
      {"a path part missing",
       false,
       {OpenFails(kCreate, ENOENT)},
       {"Open O_RDWR", "Open O_RDWR|O_CREAT 0666"},
       Failure::PathNotFound},
      {"a path part no directory",
       true,
       {OpenFails(O_RDWR, ENOTDIR)},
       {"Open O_RDWR"},
       Failure::PathNotFound},
      {"not allowed to create",
       false,
       {OpenFails(kCreate, EACCES)},
       {"Open O_RDWR", "Open O_RDWR|O_CREAT 0666"},
       Failure::PermissionDenied},
      {"create on a write-protected disk",
       false,
       {OpenFails(kCreate, EROFS)},
       {"Open O_RDWR", "Open O_RDWR|O_CREAT 0666"},
       Failure::PermissionDenied},
      {"the process's descriptors used up",
       true,
       {OpenFails(O_RDWR, EMFILE)},
       {"Open O_RDWR"},
       Failure::TooManyFiles},
      {"the system's descriptors used up",
       true,
       {OpenFails(O_RDWR, ENFILE)},
       {"Open O_RDWR"},
       Failure::TooManyFiles},
      {"a directory", true, {OpenFails(O_RDWR, EISDIR)}, {"Open O_RDWR"}, Failure::PathFileAccessError},
      {"a loop of links", true, {OpenFails(O_RDWR, ELOOP)}, {"Open O_RDWR"}, Failure::PathFileAccessError},
      {"a busy file", true, {OpenFails(O_RDWR, ETXTBSY)}, {"Open O_RDWR"}, Failure::PathFileAccessError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.file_exists) WriteFileBytes(dir / "record.dat", kTwoRecords);
    FaultFiles files;
    for (const Fault& f : c.faults) files.Inject(f);
    LogStore log(files);
    std::optional<Failure> message = FailureOf([&] { log.OpenLog((dir / "record.dat").string()); });
    EXPECT_EQ(files.CallsOf("Open"), c.opens);
    if (c.message) {
      EXPECT_EQ(message, c.message);
      EXPECT_FALSE(log.IsOpen());
      // An opening that fails part of the way must not leave a descriptor behind, whichever
      // attempt it stopped at.
      EXPECT_EQ(files.open_files, 0);
      EXPECT_EQ(std::filesystem::exists(dir / "record.dat"), c.file_exists) << "nothing created";
    } else {
      EXPECT_EQ(message, std::nullopt);
      // 90 bytes give 2 records, and a log just created gives 0. The count has to hold for the
      // write-only rows too, where the descriptor cannot read a single record.
      EXPECT_EQ(log.RecordCount(), c.file_exists ? 2 : 0);
      EXPECT_EQ(files.CallsOf("Lock").size(), 1u) << "locked whichever way it opened";
    }
    if (c.file_exists) {
      EXPECT_EQ(ReadFileBytes(dir / "record.dat"), kTwoRecords) << "nothing changed";
    }
  }
}

// A log opened for writing only cannot be read, and one opened for reading only cannot be written:
// the real descriptors refuse.
TEST(LogFailures, ALogOpenedForOneDirectionOnly) {
  TempDir dir;
  WriteFileBytes(dir / "record.dat", kTwoRecords);
  {
    FaultFiles files;
    // Only read and write is refused, so the store falls back to a genuine `O_WRONLY` descriptor;
    // what follows is the system's own refusal and not an injected one.
    files.Inject(OpenFails(O_RDWR, EACCES));
    LogStore log(files);
    log.OpenLog((dir / "record.dat").string());
    // Reading through a write-only descriptor gives `EBADF`, which the store reports as an access
    // error and not as a device fault.
    EXPECT_EQ(FailureOf([&] { log.ReadContact(1); }), Failure::PathFileAccessError);
    SetCurrentBytes(log, RecordBytes("W1AW"));
    // Record 3 goes to offset 90, right at the end, and the file grows to 135 bytes. The scope
    // then closes this store before the next one opens the same log.
    log.WriteContact(3);
  }
  EXPECT_EQ(ReadFileBytes(dir / "record.dat"), kTwoRecords + RecordBytes("W1AW"));
  {
    FaultFiles files;
    files.Inject(OpenFails(O_RDWR, EACCES));
    // With both writing modes refused the log opens `O_RDONLY`, and the roles turn round: the read
    // of record 3 works and the write is the one refused.
    files.Inject(OpenFails(O_WRONLY, EACCES));
    LogStore log(files);
    log.OpenLog((dir / "record.dat").string());
    log.ReadContact(3);
    EXPECT_EQ(CurrentBytes(log), RecordBytes("W1AW"));
    EXPECT_EQ(FailureOf([&] { log.WriteContact(1); }), Failure::PathFileAccessError);
  }
  EXPECT_EQ(ReadFileBytes(dir / "record.dat"), kTwoRecords + RecordBytes("W1AW"));
}

// These calls come after the file has been opened, so each failure has a live descriptor to give
// back. `EWOULDBLOCK` means somebody else has the lock and gets its own message; `ENOLCK` means no
// lock could be had at all.
TEST(LogFailures, LockAndSizeFailuresWhenOpening) {
  const struct {
    Fault fault;
    Failure message;
  } cases[] = {
      {{.call = Call::kLock, .error = EWOULDBLOCK}, Failure::LogInUse},
      {{.call = Call::kLock, .error = ENOLCK}, Failure::PathFileAccessError},
      {{.call = Call::kSize, .error = EIO}, Failure::DeviceIoError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    TempDir dir;
    WriteFileBytes(dir / "record.dat", kTwoRecords);
    FaultFiles files;
    files.Inject(c.fault);
    LogStore log(files);
    EXPECT_EQ(FailureOf([&] { log.OpenLog((dir / "record.dat").string()); }), c.message);
    EXPECT_FALSE(log.IsOpen());
    EXPECT_EQ(files.open_files, 0) << "the descriptor is closed again";
    EXPECT_EQ(ReadFileBytes(dir / "record.dat"), kTwoRecords);
  }
}

TEST(LogFailures, ReadFailures) {
  const struct {
    int error;
    Failure message;
  } cases[] = {
      {EIO, Failure::DeviceIoError},
      {EBADF, Failure::PathFileAccessError},
      {EACCES, Failure::PermissionDenied},
      {EINVAL, Failure::DeviceIoError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    TempDir dir;
    WriteFileBytes(dir / "record.dat", kTwoRecords);
    FaultFiles files;
    files.Inject({.call = Call::kReadAt, .error = c.error});
    LogStore log(files);
    log.OpenLog((dir / "record.dat").string());
    EXPECT_EQ(FailureOf([&] { log.ReadContact(1); }), c.message);
    // The same fault hits this second read as well. Record 3 does not exist, yet the error must
    // still be reported and not be taken for a plain read past the end.
    EXPECT_EQ(FailureOf([&] { log.ReadContact(3); }), c.message) << "past the end too";
  }
}

// An interrupted call is made again; it is no failure.
TEST(LogFailures, InterruptedCallsAreMadeAgain) {
  TempDir dir;
  WriteFileBytes(dir / "record.dat", kTwoRecords);
  FaultFiles files;
  LogStore log(files);
  log.OpenLog((dir / "record.dat").string());
  // One interruption for each kind of call, so the repeated call succeeds.
  for (Call call : {Call::kReadAt, Call::kWriteAt, Call::kSync})
    files.Inject({.call = call, .error = EINTR, .times = 1});
  // Drops the calls made while opening, so the lists below hold only those of the read and the
  // write.
  files.calls.clear();
  log.ReadContact(2);
  EXPECT_EQ(CurrentBytes(log), RecordBytes("K2CD"));
  SetCurrentBytes(log, RecordBytes("W1AW"));
  log.WriteContact(3);
  // Record 3 is at (3 - 1) * 45 = 90. The repeat names the same offset and the full length, so it
  // cannot shift the record or write it twice.
  EXPECT_EQ(files.CallsOf("WriteAt"), (std::vector<std::string>{"WriteAt 90 45", "WriteAt 90 45"}));
  EXPECT_EQ(files.CallsOf("Sync").size(), 2u);
  EXPECT_EQ(ReadFileBytes(dir / "record.dat"), kTwoRecords + RecordBytes("W1AW"));
}

// With a null set `pthread_sigmask` ignores its first argument and only reports the mask in force,
// so asking changes nothing.
const sigset_t* const kNoMask = nullptr;

// True only when all three signals are blocked in the calling thread; a single one let through
// makes it false.
bool TerminationBlocked() {
  sigset_t now;
  pthread_sigmask(SIG_SETMASK, kNoMask, &now);
  return sigismember(&now, SIGTERM) && sigismember(&now, SIGHUP) && sigismember(&now, SIGINT);
}

// The handler may interrupt the test at any point, hence the type that C and C++ allow a handler
// to write.
volatile sig_atomic_t g_signals_delivered = 0;
void CountSignal(int) { g_signals_delivered = g_signals_delivered + 1; }

// A stand-in for the program's handlers: they only count.
class CountingHandlers {
 public:
  // Must be in place before a test raises a signal: the default action of all three would end the
  // test process. The previous actions are kept in `saved_`, at the same index as in `kSignals`,
  // and the destructor puts them back.
  CountingHandlers() {
    struct sigaction action {};
    action.sa_handler = CountSignal;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &action, &saved_[i]);
    g_signals_delivered = 0;
  }
  ~CountingHandlers() {
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &saved_[i], nullptr);
  }
  static constexpr int kSignals[3] = {SIGTERM, SIGHUP, SIGINT};

 private:
  struct sigaction saved_[3];
};

TEST(LogDurability, EachWriteIsOnePositionedTransferThenASync) {
  TestStation plain(kTwoRecords);
  plain.log.CloseLog();
  FaultFiles files;
  LogStore log(files);
  log.OpenLog(plain.log_path.string());
  files.calls.clear();
  // Appends record 3, overwrites record 1 and then record 3, and appends record 4: offsets 90, 0,
  // 90 and 135. The calls are compared as a whole list, so a write split in two, or one without
  // its sync, fails.
  for (long long n : {3LL, 1LL, 3LL, 4LL}) {
    SetCurrentBytes(log, RecordBytes("N" + std::to_string(n)));
    log.WriteContact(n);
    EXPECT_EQ(files.calls,
              (std::vector<std::string>{"WriteAt " + std::to_string((n - 1) * 45) + " 45", "Sync"}));
    files.calls.clear();
  }
  EXPECT_EQ(plain.LogBytes(),
            RecordBytes("N1") + RecordBytes("K2CD") + RecordBytes("N3") + RecordBytes("N4"));
}

// A transfer that comes up short, 44 bytes or none of the 45, carries no error from the system and
// is reported as a full disk. A failed sync fails the write even though the bytes were handed
// over.
TEST(LogFailures, WriteFailures) {
  const struct {
    Fault fault;
    Failure message;
  } cases[] = {
      {{.call = Call::kWriteAt, .error = ENOSPC}, Failure::DiskFull},
      {{.call = Call::kWriteAt, .error = EDQUOT}, Failure::DiskFull},
      {{.call = Call::kWriteAt, .error = EFBIG}, Failure::DiskFull},
      {{.call = Call::kWriteAt, .transfer = 44}, Failure::DiskFull},
      {{.call = Call::kWriteAt, .transfer = 0}, Failure::DiskFull},
      {{.call = Call::kWriteAt, .error = EIO}, Failure::DeviceIoError},
      {{.call = Call::kWriteAt, .error = EBADF}, Failure::PathFileAccessError},
      {{.call = Call::kSync, .error = EIO}, Failure::DeviceIoError},
      {{.call = Call::kSync, .error = ENOSPC}, Failure::DiskFull},
  };
  for (const auto& c : cases) {
    // Several rows share one message, so the error and the transfer are added to tell them apart.
    SCOPED_TRACE(std::string(FailureText(c.message)) + " " + std::to_string(c.fault.error) + "/" +
                 std::to_string(c.fault.transfer));
    TempDir dir;
    WriteFileBytes(dir / "record.dat", kTwoRecords);
    FaultFiles files;
    files.Inject(c.fault);
    LogStore log(files);
    log.OpenLog((dir / "record.dat").string());
    SetCurrentBytes(log, RecordBytes("W1AW"));
    CountingHandlers handlers;
    files.during = [](Call call) {
      // `raise` sends to the calling thread, the one whose mask the store has changed, so the
      // signal stays pending there. Pending standard signals do not queue: however often the write
      // is tried meanwhile, one is delivered.
      if (call == Call::kWriteAt) ::raise(SIGTERM);
    };
    EXPECT_EQ(FailureOf([&] { log.WriteContact(3); }), c.message);
    // The mask must be restored on the failing path as well, or the program could no longer be
    // ended by these signals afterwards.
    EXPECT_FALSE(TerminationBlocked()) << "the signal mask is given back";
    EXPECT_EQ(g_signals_delivered, 1) << "the held signal arrives once the write is over";
    const std::string bytes = ReadFileBytes(dir / "record.dat");
    // Only the first 90 bytes are compared, because what follows them differs by row: a short
    // transfer may leave a piece of the record, and a failed sync comes after the whole of it was
    // written.
    EXPECT_EQ(bytes.substr(0, 90), kTwoRecords) << "the records before are whole";
  }
}

TEST(LogDurability, TerminationSignalsWaitUntilTheRecordIsOnDisk) {
  TempDir dir;
  std::vector<std::string> seen;  // outlives the store, whose closing still reports to it
  FaultFiles files;
  LogStore log(files);
  log.OpenLog((dir / "record.dat").string());
  CountingHandlers handlers;
  ASSERT_FALSE(TerminationBlocked());
  // Runs inside each call of the file layer, and so sees the mask as the store has it at that
  // moment. The signals are raised in the write, which leaves them pending through the sync.
  files.during = [&](Call call) {
    if (call != Call::kWriteAt && call != Call::kSync) return;
    if (call == Call::kWriteAt) {
      for (int s : CountingHandlers::kSignals) ::raise(s);
    }
    seen.push_back(std::string(call == Call::kWriteAt ? "write" : "sync") +
                   (TerminationBlocked() ? " held" : " open") + " delivered " +
                   std::to_string(g_signals_delivered));
  };
  SetCurrentBytes(log, RecordBytes("K1AB"));
  log.WriteContact(1);
  // Still held and undelivered at the sync: write and sync lie under one blocking, with no gap
  // between them in which a signal could end the program before the record is on disk.
  EXPECT_EQ(seen, (std::vector<std::string>{"write held delivered 0", "sync held delivered 0"}));
  EXPECT_FALSE(TerminationBlocked());
  // One delivery for each of the three signals, made when the mask is given back.
  EXPECT_EQ(g_signals_delivered, 3);
  EXPECT_EQ(ReadFileBytes(dir / "record.dat"), RecordBytes("K1AB"));

  seen.clear();
  log.ReadContact(1);
  // From here every kind of call is noted, not just write and sync. Record 7 lies past the end, so
  // a read that finds nothing is covered too.
  files.during = [&](Call) { seen.push_back(TerminationBlocked() ? "held" : "open"); };
  log.ReadContact(7);
  for (const std::string& s : seen) EXPECT_EQ(s, "open") << "reads leave the signals alone";
}

}  // namespace
}  // namespace duv::testing
