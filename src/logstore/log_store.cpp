// Placeholder until the log store lands in full.
#include "logstore/log_store.h"

#include <fcntl.h>

#include <cstring>

#include "screen/fatal_error.h"

namespace duv {

LogStore::LogStore(FileApi& files) : files_(files) {}
LogStore::~LogStore() { CloseLog(); }

void LogStore::OpenLog(const std::string& path) {
  fd_ = files_.Open(path.c_str(), O_RDWR | O_CREAT, 0666);
  if (fd_ < 0) throw FatalError("Path/File access error");
  record_count_ = files_.Size(fd_) / static_cast<off_t>(kRecordSize);
  at_end_ = false;
}

void LogStore::ReadContact(long long n) {
  if (n < 1) throw FatalError("Bad record number");
  char buf[kRecordSize] = {};
  ssize_t got = files_.ReadAt(fd_, buf, kRecordSize, (n - 1) * static_cast<off_t>(kRecordSize));
  std::memcpy(&currentRecord, buf, kRecordSize);
  at_end_ = got < static_cast<ssize_t>(kRecordSize);
}

void LogStore::WriteContact(long long n) {
  if (n < 1) throw FatalError("Bad record number");
  ssize_t put = files_.WriteAt(fd_, &currentRecord, kRecordSize, (n - 1) * static_cast<off_t>(kRecordSize));
  if (put != static_cast<ssize_t>(kRecordSize)) throw FatalError("Disk full");
  at_end_ = false;
}

void LogStore::CloseLog() {
  if (fd_ >= 0) files_.Close(fd_);
  fd_ = -1;
}

}  // namespace duv
