// The log file "record.dat": record n at byte (n - 1) x 45, the record count and the one record
// buffer every read and write passes through.
#pragma once

#include <memory>
#include <string>

#include "logstore/contact_record.h"
#include "logstore/file_api.h"

namespace duv {

class LogStore {
 public:
  // The file layer is a seam so tests can make it refuse, fill up or fail.
  explicit LogStore(FileApi& files = PosixFiles());
  ~LogStore();
  LogStore(const LogStore&) = delete;
  LogStore& operator=(const LogStore&) = delete;

  // Opens or creates the log, sets recordCount, clears the end flag. Throws FatalError.
  void OpenLog(const std::string& path = "record.dat");
  void ReadContact(long long n);
  void WriteContact(long long n);  // durable before it returns
  bool LogAtEnd() const { return at_end_; }
  void CloseLog();
  bool IsOpen() const { return fd_ >= 0; }

  long long recordCount() const { return record_count_; }
  void RaiseRecordCount() { ++record_count_; }

  ContactRecord currentRecord{};

 private:
  FileApi& files_;
  int fd_ = -1;
  long long record_count_ = 0;
  bool at_end_ = false;
};

}  // namespace duv
