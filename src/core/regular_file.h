// A file the programs read (or write in place) opened only when it is a regular file: never a pipe,
// a device or a folder, and without waiting, since opening a FIFO would otherwise wait for a writer.
#pragma once

#include <sys/types.h>

#include <string>

namespace duv {

class RegularFile {
 public:
  // Opens `path` with `flags` (O_RDONLY, O_RDWR, ...); on refusal fd() is -1 and why() says why.
  static RegularFile Open(const std::string& path, int flags);
  RegularFile(RegularFile&& other) noexcept;
  RegularFile& operator=(RegularFile&&) = delete;
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;
  ~RegularFile();

  bool IsOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // The descriptor, no longer closed by this object.
  int Release();
  // The open's errno, or 0 when the file opened but is not a regular one.
  int error() const { return error_; }
  // The open's reason ("No such file or directory"), or what the file is instead ("a pipe").
  const std::string& why() const { return why_; }
  off_t size() const { return size_; }

 private:
  RegularFile() = default;

  int fd_ = -1;
  int error_ = 0;
  std::string why_;
  off_t size_ = 0;
};

}  // namespace duv
