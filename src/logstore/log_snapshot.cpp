/*
 * Sizes a buffer from the file's length, fills it with positioned reads, and turns an open, size
 * or read failure into the same LogUnreadable error.
 */
#include "logstore/log_snapshot.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "core/fatal_error.h"
#include "logstore/owned_fd.h"
#include "logstore/shared_log.h"

namespace duv {
namespace {

FatalError ReadFailure(const std::string& path, int error) {
  return FatalError(Failure::LogUnreadable, path, std::strerror(error));
}

}  // namespace

LogSnapshot ReadLogSnapshot(const std::string& path, bool missing_is_empty, FileApi& files) {
  LogSnapshot snapshot;
  const OwnedFd fd = OwnedFd::Open(files, path.c_str(), O_RDONLY);
  if (!fd.IsOpen()) {
    if (errno == ENOENT && missing_is_empty) {
      snapshot.exists = false;
      return snapshot;
    }
    throw ReadFailure(path, errno);
  }
  const off_t size = SizeBetweenAppends(files, fd.get());
  if (size < 0) throw ReadFailure(path, errno);
  // With 45-byte records, a size of 100 gives 2 whole records and 10 stray bytes, which are
  // counted but not read.
  const std::size_t whole = static_cast<std::size_t>(size) / kRecordSize;
  snapshot.records.resize(whole);
  snapshot.stray_bytes = static_cast<std::size_t>(size) % kRecordSize;
  // Shortened meanwhile: the records up to where it ends now.
  const Transfer read = fd.ReadFullyAt(snapshot.records.data(), whole * kRecordSize, 0);
  if (read.error != 0) throw ReadFailure(path, read.error);
  // A record cut off by the new end is dropped; stray_bytes still describes the size taken before
  // the read.
  snapshot.records.resize(read.bytes / kRecordSize);
  return snapshot;
}

}  // namespace duv
