// One writer of a shared log, as a program of its own, for the guests that share a log over NFS:
//   nfs_log_writer logbook|import|listener|remembered LOG TAG COUNT
//     adds COUNT records whose callsigns say TAG and which (TAG1000, TAG1001 ...), the way that
//     writer adds them; `remembered` writes at a count read once, as the logbook did before the
//     log was shared, and so loses records in a race.
//   nfs_log_writer confirm LOG TAG COUNT
//     sets the mark 'L' over 'N' on records 1..COUNT under each record's lock, as confirm does;
//     prints "set S changed C" (C: marks no longer the 'N' it planned on).
//   nfs_log_writer hold-tail LOG READY
//     takes the tail lock, creates READY and holds on until killed.
//   nfs_log_writer wait-append LOG TAG
//     adds one record, printing "waiting for <holder>" once the wait has gone past 300 ms and
//     "appended <number> after <ms> ms" at the end.
//   nfs_log_writer tally LOG TAGS COUNT
//     what the log holds against COUNT records of each of TAGS (letters), on one line:
//     "records R missing M repeated P foreign F stray S marked K" (stray: bytes past the last whole
//     record; marked: records whose mark is 'L', counted as 'N' for the rest).
// Exit status: 0 done, 2 usage, 3 the log not opened or joined, 4 a write failed.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <span>
#include <string>

#include "logstore/log_append.h"
#include "logstore/log_locks.h"
#include "logstore/log_store.h"
#include "logstore/owned_fd.h"
#include "logstore/shared_log.h"
#include "support/test_station.h"

namespace {

using duv::ContactRecord;
using duv::kRecordSize;

ContactRecord Tagged(const std::string& tag, int i) {
  const std::string bytes = duv::testing::RecordBytes(tag + std::to_string(1000 + i), "FN42", "01-02-2026",
                                                      "10:00:00", "14.074", "FT8", "N");
  ContactRecord record{};
  bytes.copy(reinterpret_cast<char*>(&record), kRecordSize);
  return record;
}

int AsLogbook(const std::string& path, const std::string& tag, int count) {
  duv::LogStore log;
  log.OpenLog(path);
  for (int i = 0; i < count; ++i) {
    log.SetCurrentRecord(Tagged(tag, i));
    if (log.AppendContact() <= 0) return 4;
    log.Follow();
  }
  return 0;
}

int AsImport(const std::string& path, const std::string& tag, int count) {
  for (int i = 0; i < count;) {
    duv::LogAppend append;
    if (append.Open(path) != duv::LogAppend::Opened::kOpen) return 3;
    for (int k = 0; k < 8 && i < count; ++k, ++i) append.Add(Tagged(tag, i));
    if (append.Commit() != 0) return 4;
  }
  return 0;
}

duv::OwnedFd Joined(const std::string& path) {
  duv::OwnedFd fd = duv::OwnedFd::Open(duv::PosixFiles(), path.c_str(), O_RDWR | O_CREAT, 0666);
  if (duv::JoinSharing(duv::PosixFiles(), fd.get(), false).how != duv::Joined::How::kJoined) std::exit(3);
  return fd;
}

int AsListener(const std::string& path, const std::string& tag, int count) {
  const duv::OwnedFd fd = Joined(path);
  for (int i = 0; i < count; ++i) {
    const ContactRecord record = Tagged(tag, i);
    if (duv::AppendRecords(duv::PosixFiles(), fd.get(), duv::LogWriter::kListener, std::span(&record, 1))
            .error != 0)
      return 4;
  }
  return 0;
}

int AtARememberedCount(const std::string& path, const std::string& tag, int count) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0666);
  if (fd < 0) return 3;
  off_t at = ::lseek(fd, 0, SEEK_END) / kRecordSize * kRecordSize;
  for (int i = 0; i < count; ++i, at += kRecordSize) {
    const ContactRecord record = Tagged(tag, i);
    if (::pwrite(fd, &record, kRecordSize, at) != static_cast<ssize_t>(kRecordSize)) return 4;
    ::fdatasync(fd);
  }
  ::close(fd);
  return 0;
}

int AsConfirm(const std::string& path, int count) {
  duv::LogStore log(duv::PosixFiles(), duv::LogWriter::kConfirm);
  log.OpenLog(path);
  int set = 0;
  for (long long n = 1; n <= count; ++n) set += log.SetMarkIf(n, 'N', 'L') ? 1 : 0;
  log.SyncLog();
  std::printf("set %d changed %d\n", set, count - set);
  return 0;
}

int HoldTail(const std::string& path, const std::string& ready) {
  const duv::OwnedFd fd = Joined(path);
  duv::HeldLock tail;
  if (duv::TakeTail(fd.get(), duv::LogWriter::kImport, true, {}, tail) != 0) return 4;
  const int made = ::open(ready.c_str(), O_WRONLY | O_CREAT, 0666);
  if (made < 0) return 4;
  ::close(made);
  for (;;) ::pause();
}

int WaitAppend(const std::string& path, const std::string& tag) {
  const duv::OwnedFd fd = Joined(path);
  duv::AppendOptions options;
  options.wait.tell_after = std::chrono::milliseconds(300);
  options.wait.waiting = [](duv::LockHolder holder) {
    std::printf("waiting for %s\n", std::string(duv::HolderName(holder)).c_str());
    std::fflush(stdout);
  };
  const auto start = std::chrono::steady_clock::now();
  const ContactRecord record = Tagged(tag, 0);
  const duv::Appended appended = duv::AppendRecords(duv::PosixFiles(), fd.get(), duv::LogWriter::kListener,
                                                    std::span(&record, 1), options);
  if (appended.error != 0) return 4;
  const auto waited =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  std::printf("appended %lld after %lld ms\n", appended.first, static_cast<long long>(waited.count()));
  return 0;
}

int Tally(const std::string& path, const std::string& tags, int count) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::map<std::string, int> seen;
  for (const char tag : tags) {
    for (int i = 0; i < count; ++i) {
      const ContactRecord record = Tagged(std::string(1, tag), i);
      seen[std::string(reinterpret_cast<const char*>(&record), kRecordSize)] = 0;
    }
  }
  long long foreign = 0;
  long long marked = 0;
  const std::size_t whole = bytes.size() / kRecordSize;
  for (std::size_t n = 0; n < whole; ++n) {
    std::string record = bytes.substr(n * kRecordSize, kRecordSize);
    if (record.back() == 'L') {
      ++marked;
      record.back() = 'N';
    }
    const auto found = seen.find(record);
    if (found == seen.end()) {
      ++foreign;
    } else {
      ++found->second;
    }
  }
  long long missing = 0;
  long long repeated = 0;
  for (const auto& [record, times] : seen) {
    if (times == 0) ++missing;
    if (times > 1) repeated += times - 1;
  }
  std::printf("records %zu missing %lld repeated %lld foreign %lld stray %zu marked %lld\n", whole, missing,
              repeated, foreign, bytes.size() % kRecordSize, marked);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  const std::string how = argv[1];
  const std::string path = argv[2];
  if (how == "hold-tail") return HoldTail(path, argv[3]);
  if (how == "wait-append") return WaitAppend(path, argv[3]);
  if (argc != 5) return 2;
  if (how == "tally") return Tally(path, argv[3], std::atoi(argv[4]));
  const std::string tag = argv[3];
  const int count = std::atoi(argv[4]);
  try {
    if (how == "logbook") return AsLogbook(path, tag, count);
    if (how == "import") return AsImport(path, tag, count);
    if (how == "listener") return AsListener(path, tag, count);
    if (how == "confirm") return AsConfirm(path, count);
    if (how == "remembered") return AtARememberedCount(path, tag, count);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 3;
  } catch (...) {
    return 3;
  }
  return 2;
}
