/*
 * Passes file calls on to PosixFiles while recording them and making chosen ones fail or come up
 * short. A call is first written to calls, then shown to the during hook, and only then matched
 * against the planned faults, so the hook can act on the files just before the real operation.
 * Faults carry counters that matching calls use up, which makes the order of calls part of a
 * test's setup. open_files follows successful opens and closes, so a leaked descriptor leaves it
 * above zero.
 */
#include "support/fault_files.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace duv::testing {
namespace {

// The access mode is a value under O_ACCMODE, not a set of bits, and O_RDONLY is 0, so it is
// compared after masking. Flags not named here, such as O_CLOEXEC, do not show in the record.
std::string FlagsText(int flags) {
  std::string text = (flags & O_ACCMODE) == O_RDWR     ? "O_RDWR"
                     : (flags & O_ACCMODE) == O_WRONLY ? "O_WRONLY"
                                                       : "O_RDONLY";
  if (flags & O_CREAT) text += "|O_CREAT";
  if (flags & O_TRUNC) text += "|O_TRUNC";
  if (flags & O_EXCL) text += "|O_EXCL";
  return text;
}

std::string OctalText(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode));
  return text;
}

}  // namespace

// "Read" also finds the ReadAt calls; "Read " with the blank finds only Read.
std::vector<std::string> FaultFiles::CallsOf(std::string_view prefix) const {
  std::vector<std::string> found;
  std::copy_if(calls.begin(), calls.end(), std::back_inserter(found),
               [&](const std::string& c) { return c.starts_with(prefix); });
  return found;
}

// The first matching fault that is neither waiting nor spent wins. With skip 2 and times 1, two
// matching calls pass, the third fails and later ones pass again. A negative times never runs out.
// A fault still skipping does not end the search, so one call can count down several.
const FaultFiles::Fault* FaultFiles::Take(Call call, int open_flags) {
  for (Fault& f : faults_) {
    if (f.call != call || (f.open_flags != -1 && f.open_flags != open_flags)) continue;
    if (f.skip > 0) {
      --f.skip;
      continue;
    }
    if (f.times == 0) continue;
    if (f.times > 0) --f.times;
    return &f;
  }
  return nullptr;
}

int FaultFiles::Open(const char* path, int flags, mode_t mode) {
  calls.push_back("Open " + FlagsText(flags) + ((flags & O_CREAT) ? " " + OctalText(mode) : ""));
  if (during) during(Call::kOpen);
  // Only the access mode and O_CREAT are compared, so O_TRUNC or O_CLOEXEC in the call does not
  // keep a fault from matching.
  if (const Fault* f = Take(Call::kOpen, flags & (O_ACCMODE | O_CREAT))) {
    errno = f->error;
    return -1;
  }
  int fd = PosixFiles().Open(path, flags, mode);
  if (fd >= 0) ++open_files;
  return fd;
}

ssize_t FaultFiles::Read(int fd, void* buffer, std::size_t size) {
  calls.push_back("Read " + std::to_string(size));
  if (during) during(Call::kRead);
  if (const Fault* f = Take(Call::kRead)) {
    // A negative transfer is an error; zero or more caps the size, and a cap of 0 reads like the
    // end of the file.
    if (f->transfer < 0) {
      errno = f->error;
      return -1;
    }
    size = std::min(size, static_cast<std::size_t>(f->transfer));
  }
  return PosixFiles().Read(fd, buffer, size);
}

ssize_t FaultFiles::ReadAt(int fd, void* buffer, std::size_t size, off_t offset) {
  calls.push_back("ReadAt " + std::to_string(offset) + " " + std::to_string(size));
  if (during) during(Call::kReadAt);
  if (const Fault* f = Take(Call::kReadAt)) {
    if (f->transfer < 0) {
      errno = f->error;
      return -1;
    }
    size = std::min(size, static_cast<std::size_t>(f->transfer));
  }
  return PosixFiles().ReadAt(fd, buffer, size, offset);
}

ssize_t FaultFiles::WriteAt(int fd, const void* buffer, std::size_t size, off_t offset) {
  calls.push_back("WriteAt " + std::to_string(offset) + " " + std::to_string(size));
  if (during) during(Call::kWriteAt);
  if (const Fault* f = Take(Call::kWriteAt)) {
    if (f->transfer < 0) {
      errno = f->error;
      return -1;
    }
    if (f->transfer == 0) return 0;
    // The shortened write really reaches the file, so a test finds the partial data there.
    size = std::min(size, static_cast<std::size_t>(f->transfer));
  }
  return PosixFiles().WriteAt(fd, buffer, size, offset);
}

off_t FaultFiles::Size(int fd) {
  calls.push_back("Size");
  if (during) during(Call::kSize);
  if (const Fault* f = Take(Call::kSize)) {
    errno = f->error;
    return -1;
  }
  return PosixFiles().Size(fd);
}

int FaultFiles::Sync(int fd) {
  calls.push_back("Sync");
  if (during) during(Call::kSync);
  if (const Fault* f = Take(Call::kSync)) {
    errno = f->error;
    return -1;
  }
  return PosixFiles().Sync(fd);
}

int FaultFiles::Truncate(int fd, off_t length) {
  calls.push_back("Truncate " + std::to_string(length));
  if (during) during(Call::kTruncate);
  if (const Fault* f = Take(Call::kTruncate)) {
    errno = f->error;
    return -1;
  }
  return PosixFiles().Truncate(fd, length);
}

int FaultFiles::Lock(int fd) {
  calls.push_back("Lock");
  if (during) during(Call::kLock);
  if (const Fault* f = Take(Call::kLock)) {
    errno = f->error;
    return -1;
  }
  return PosixFiles().Lock(fd);
}

// No fault is looked up here: the descriptor is really closed, and the count drops only if that
// succeeds.
int FaultFiles::Close(int fd) {
  calls.push_back("Close");
  if (during) during(Call::kClose);
  int result = PosixFiles().Close(fd);
  if (result == 0) --open_files;
  return result;
}

}  // namespace duv::testing
