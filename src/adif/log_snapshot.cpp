/*
 * Reads the log's whole records into memory without taking a lock, so the file may change size
 * meanwhile. The length seen after opening sets the upper limit, and what the reads deliver
 * decides the final count.
 */
#include "adif/log_snapshot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace duv {
namespace {

std::runtime_error Failure(const std::string& path, int error) {
  return std::runtime_error("cannot read the log " + path + ": " + std::strerror(error));
}

}  // namespace

LogSnapshot ReadLogSnapshot(const std::string& path, bool missing_is_empty) {
  LogSnapshot snapshot;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT && missing_is_empty) {
      snapshot.exists = false;
      return snapshot;
    }
    throw Failure(path, errno);
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    throw Failure(path, error);
  }
  const std::size_t whole = static_cast<std::size_t>(st.st_size) / kRecordSize;
  snapshot.records.resize(whole);
  // A file of 2 * kRecordSize + 1 bytes gives 2 records and 1 stray byte, which is counted but not
  // read.
  snapshot.stray_bytes = static_cast<std::size_t>(st.st_size) % kRecordSize;
  // The file's bytes land straight in the records, with no conversion between.
  char* bytes = reinterpret_cast<char*>(snapshot.records.data());
  const std::size_t wanted = whole * kRecordSize;
  std::size_t got = 0;
  while (got < wanted) {
    const ssize_t part = ::pread(fd, bytes + got, wanted - got, static_cast<off_t>(got));
    if (part < 0 && errno == EINTR) continue;
    if (part < 0) {
      const int error = errno;
      ::close(fd);
      throw Failure(path, error);
    }
    if (part == 0) break;  // shortened meanwhile: the records up to here
    got += static_cast<std::size_t>(part);
  }
  ::close(fd);
  // A shortened file may end inside a record; the division drops that partial one.
  snapshot.records.resize(got / kRecordSize);
  return snapshot;
}

}  // namespace duv
