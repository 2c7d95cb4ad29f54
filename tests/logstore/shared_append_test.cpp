// Several programs writing one log at once, each in a process of its own, started together: every
// record written is in the log exactly once and whole. A writer that adds at a count it remembered,
// as the logbook did before the log was shared, loses records in the same race, so the race is real.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "logstore/log_append.h"
#include "logstore/log_snapshot.h"
#include "logstore/log_store.h"
#include "logstore/owned_fd.h"
#include "logstore/shared_log.h"
#include "support/fault_files.h"
#include "support/test_station.h"

namespace duv::testing {
namespace {

constexpr int kEach = 40;  // records each writer adds in a row's run
constexpr int kRepeats = 4;

// Writer `tag`'s record i: its callsign says whose and which.
std::string Tagged(char tag, int i) {
  return RecordBytes(std::string(1, tag) + std::to_string(1000 + i), "FN42", "01-02-2026", "10:00:00",
                     "14.074", "FT8", "N");
}

ContactRecord AsRecord(const std::string& bytes) {
  ContactRecord record{};
  bytes.copy(reinterpret_cast<char*>(&record), kRecordSize);
  return record;
}

using Writer = std::function<void(const std::string& path, char tag)>;

void AsLogbook(const std::string& path, char tag) {
  LogStore log;
  log.OpenLog(path);
  for (int i = 0; i < kEach; ++i) {
    log.SetCurrentRecord(AsRecord(Tagged(tag, i)));
    log.AppendContact();
    log.Follow();  // as the menu between two contacts
  }
}

// Imports of a few records at a time, each planned from the log as it was opened.
void AsImport(const std::string& path, char tag) {
  for (int i = 0; i < kEach;) {
    LogAppend append;
    if (append.Open(path) != LogAppend::Opened::kOpen) ::_exit(3);
    for (int k = 0; k < 8 && i < kEach; ++k, ++i) append.Add(AsRecord(Tagged(tag, i)));
    if (append.Commit() != 0) ::_exit(4);
  }
}

void AsListener(const std::string& path, char tag) {
  OwnedFd fd = OwnedFd::Open(PosixFiles(), path.c_str(), O_RDWR);
  if (JoinSharing(PosixFiles(), fd.get(), false).how != Joined::How::kJoined) ::_exit(3);
  for (int i = 0; i < kEach; ++i) {
    const ContactRecord record = AsRecord(Tagged(tag, i));
    if (AppendRecords(PosixFiles(), fd.get(), LogWriter::kListener, std::span(&record, 1)).error != 0)
      ::_exit(4);
  }
}

// Marks every record that is there when it looks, as a confirm does: 'L' over 'N'.
void AsConfirm(const std::string& path, char) {
  LogStore log(PosixFiles(), LogWriter::kConfirm);
  log.OpenLog(path);
  for (int pass = 0; pass < 4; ++pass) {
    log.Follow();
    for (long long n = 1; n <= log.RecordCount(); ++n) log.SetMarkIf(n, 'N', 'L');
    log.SyncLog();
  }
}

// The logbook before the log was shared: counted once, each record written at the next number.
void AtARememberedCount(const std::string& path, char tag) {
  const int fd = ::open(path.c_str(), O_RDWR);
  off_t at = ::lseek(fd, 0, SEEK_END) / 45 * 45;
  for (int i = 0; i < kEach; ++i, at += 45) {
    const std::string bytes = Tagged(tag, i);
    if (::pwrite(fd, bytes.data(), bytes.size(), at) != 45) ::_exit(4);
    ::fdatasync(fd);
  }
  ::close(fd);
}

// The writers in processes of their own, let go at once; false when one of them failed.
bool RaceTogether(const std::string& path, const std::vector<std::pair<char, Writer>>& writers) {
  int start[2];
  if (::pipe(start) != 0) return false;
  std::vector<pid_t> children;
  for (const auto& [tag, writer] : writers) {
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(start[1]);
      char go;
      if (::read(start[0], &go, 1) < 0) ::_exit(2);
      try {
        writer(path, tag);
      } catch (...) {
        ::_exit(5);
      }
      ::_exit(0);
    }
    children.push_back(child);
  }
  ::close(start[0]);
  ::close(start[1]);  // every child's read returns now
  bool all = true;
  for (const pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    all = all && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  return all;
}

struct Tally {
  std::size_t stray_bytes = 0;
  int missing = 0;   // written records not in the log
  int repeated = 0;  // records in the log more than once
  int foreign = 0;   // records that are no writer's whole record
  int marked = 0;    // records marked 'L'
};

// The log after a race, against the records each tag wrote (kEach each; those of `before` too).
Tally Count(const std::string& log, const std::string& tags, int before) {
  std::map<std::string, int> seen;
  Tally tally;
  tally.stray_bytes = log.size() % 45;
  for (std::size_t at = 0; at + 45 <= log.size(); at += 45) {
    std::string record = log.substr(at, 45);
    if (record[44] == 'L') {
      ++tally.marked;
      record[44] = 'N';
    }
    ++seen[record];
  }
  auto expect = [&](const std::string& record) {
    const auto found = seen.find(record);
    if (found == seen.end()) {
      ++tally.missing;
      return;
    }
    if (found->second > 1) tally.repeated += found->second - 1;
    seen.erase(found);
  };
  for (int i = 0; i < before; ++i) expect(Tagged('S', i));
  for (const char tag : tags)
    for (int i = 0; i < kEach; ++i) expect(Tagged(tag, i));
  for (const auto& [record, times] : seen) tally.foreign += times;
  return tally;
}

TEST(SharedAppend, WritersStartedTogetherLoseNothingAndWriteNoRecordTwice) {
  struct Row {
    const char* what;
    std::vector<std::pair<char, Writer>> writers;
    int before = 0;  // records in the log at the start
  };
  const Row rows[] = {
      {"two logbooks saving", {{'A', AsLogbook}, {'B', AsLogbook}}},
      {"a logbook and an import", {{'A', AsLogbook}, {'I', AsImport}}},
      {"a logbook and confirm", {{'A', AsLogbook}, {'C', AsConfirm}}, 30},
      {"four mixed writers", {{'A', AsLogbook}, {'B', AsLogbook}, {'I', AsImport}, {'W', AsListener}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::string tags;
    for (const auto& [tag, writer] : row.writers)
      if (tag != 'C') tags += tag;
    for (int run = 0; run < kRepeats; ++run) {
      SCOPED_TRACE("run " + std::to_string(run + 1));
      TempDir dir;
      const std::string path = (dir / "record.dat").string();
      std::string start;
      for (int i = 0; i < row.before; ++i) start += Tagged('S', i);
      WriteFileBytes(path, start);
      ASSERT_TRUE(RaceTogether(path, row.writers));
      const Tally tally = Count(ReadFileBytes(path), tags, row.before);
      EXPECT_EQ(tally.stray_bytes, 0u);
      EXPECT_EQ(tally.missing, 0);
      EXPECT_EQ(tally.repeated, 0);
      EXPECT_EQ(tally.foreign, 0);
      if (tags.size() < row.writers.size()) {
        // Every record there from the start got its mark; none of those added after it looked.
        EXPECT_GE(tally.marked, row.before);
      }
    }
  }
}

TEST(SharedAppend, WritersAtARememberedCountLoseRecordsInTheSameRace) {
  int lost = 0;
  for (int run = 0; run < kRepeats; ++run) {
    TempDir dir;
    const std::string path = (dir / "record.dat").string();
    WriteFileBytes(path, "");
    ASSERT_TRUE(RaceTogether(path, {{'A', AtARememberedCount}, {'B', AtARememberedCount}}));
    const Tally tally = Count(ReadFileBytes(path), "AB", 0);
    lost += tally.missing;
  }
  EXPECT_GT(lost, 0) << "the race never brought two writers to one place: it shows nothing";
}

// An import planned while a logbook added a contact, then written: while it writes, a reader (an
// export, the award tables) sees the log before it or after it; a full disk at its second block
// takes back all of the import's records and none of the logbook's.
TEST(SharedAppend, AReaderSeesTheLogBeforeOrAfterAnImportAndAFailedOneTakesBackOnlyItsOwn) {
  constexpr int kImported = 30000;  // two of the append's writes
  for (const bool disk_full : {false, true}) {
    SCOPED_TRACE(disk_full ? "the disk fills at the second write" : "the import goes through");
    TempDir dir;
    const std::string path = (dir / "record.dat").string();
    const std::string start = Tagged('S', 0) + Tagged('S', 1);
    WriteFileBytes(path, start);
    FaultFiles files;
    if (disk_full) files.Inject({.call = FaultFiles::Call::kWriteAt, .error = ENOSPC, .skip = 1});
    LogAppend import(files);
    ASSERT_EQ(import.Open(path), LogAppend::Opened::kOpen);
    for (int i = 0; i < kImported; ++i) import.Add(AsRecord(Tagged('I', i)));

    LogStore logbook;
    logbook.OpenLog(path);
    logbook.SetCurrentRecord(AsRecord(Tagged('A', 0)));
    ASSERT_EQ(logbook.AppendContact(), 3);

    std::future<std::size_t> seen;
    import.under_lock = [&] {
      seen = std::async(std::launch::async, [&] { return ReadLogSnapshot(path, false).records.size();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
};
std::vector<long long> meanwhile;
LogAppend::Recheck recheck;
recheck.meanwhile = [&](const ContactRecord&, long long n) { meanwhile.push_back(n); };
const int committed = import.Commit(recheck);
EXPECT_EQ(meanwhile, std::vector<long long>{3}) << "the logbook's contact, seen under the lock";
const std::string after = ReadFileBytes(path);
if (disk_full) {
  EXPECT_EQ(committed, ENOSPC);
  EXPECT_EQ(after, start + Tagged('A', 0)) << "the logbook's record stays, none of the import's";
} else {
  EXPECT_EQ(committed, 0);
  EXPECT_EQ(after.size(), (3 + kImported) * kRecordSize);
}
EXPECT_EQ(seen.get() * kRecordSize, after.size()) << "the reader saw the log as it ended, never halfway";
}  // namespace
}  // namespace duv::testing

}  // namespace
}  // namespace duv::testing
