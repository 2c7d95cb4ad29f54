// A file as the file system knows it, by device and inode, whatever path reached it: a symlink and
// a hard link name the same file as the path they stand for. The programs compare every file they
// are about to write with the files the run reads, so that no output lands on the log.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace duv {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The file the path leads to (symlinks followed); nothing when there is none.
std::optional<FileIdentity> IdentityOf(const std::string& path);
// The file an open descriptor stands for; nothing when it is not open.
std::optional<FileIdentity> IdentityOfDescriptor(int fd);

// Of `read`, the first path that leads to the same file as `written`; nothing when none does, or
// when `written` does not exist yet.
std::optional<std::string> ReadFileAt(const std::string& written, const std::vector<std::string>& read);
// Of `read`, the first path that leads to the file descriptor `fd` stands for (standard output
// redirected onto the log, say).
std::optional<std::string> ReadFileBehind(int fd, const std::vector<std::string>& read);

}  // namespace duv
