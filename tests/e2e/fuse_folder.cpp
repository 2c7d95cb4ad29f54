// A FUSE file system for the tests: `fuse_folder BACKING MOUNTPOINT` shows the folder BACKING at
// MOUNTPOINT, every call passed through to the real files (every write failing with EIO, as a failing
// disk's, when --writes-fail follows), and stays in the foreground until it is
// unmounted or stopped. It implements no locks of its own, as sshfs implements none, so a lock taken
// there reaches no other machine: the case the log refuses to be shared on.
#define FUSE_USE_VERSION 31
#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

const std::string& Backing() { return *static_cast<const std::string*>(fuse_get_context()->private_data); }

std::string Real(const char* path) { return Backing() + path; }

int Result(int value) { return value < 0 ? -errno : value; }

int GetAttr(const char* path, struct stat* st, fuse_file_info*) {
  return Result(::lstat(Real(path).c_str(), st));
}

int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
            fuse_readdir_flags) {
  DIR* dir = ::opendir(Real(path).c_str());
  if (dir == nullptr) return -errno;
  while (const dirent* entry = ::readdir(dir)) fill(buffer, entry->d_name, nullptr, 0, FUSE_FILL_DIR_PLUS);
  ::closedir(dir);
  return 0;
}

int Open(const char* path, fuse_file_info* info) {
  const int fd = ::open(Real(path).c_str(), info->flags);
  if (fd < 0) return -errno;
  info->fh = static_cast<unsigned>(fd);
  return 0;
}

int Create(const char* path, mode_t mode, fuse_file_info* info) {
  const int fd = ::open(Real(path).c_str(), info->flags | O_CREAT, mode);
  if (fd < 0) return -errno;
  info->fh = static_cast<unsigned>(fd);
  return 0;
}

int Read(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* info) {
  return Result(static_cast<int>(::pread(static_cast<int>(info->fh), buffer, size, offset)));
}

bool writes_fail = false;

int Write(const char*, const char* buffer, size_t size, off_t offset, fuse_file_info* info) {
  if (writes_fail) return -EIO;
  return Result(static_cast<int>(::pwrite(static_cast<int>(info->fh), buffer, size, offset)));
}

int Truncate(const char* path, off_t size, fuse_file_info* info) {
  if (info != nullptr) return Result(::ftruncate(static_cast<int>(info->fh), size));
  return Result(::truncate(Real(path).c_str(), size));
}

int Release(const char*, fuse_file_info* info) { return Result(::close(static_cast<int>(info->fh))); }

int Fsync(const char*, int, fuse_file_info* info) { return Result(::fsync(static_cast<int>(info->fh))); }

int Unlink(const char* path) { return Result(::unlink(Real(path).c_str())); }

int Rename(const char* from, const char* to, unsigned int) {
  return Result(::rename(Real(from).c_str(), Real(to).c_str()));
}

int StatFs(const char* path, struct statvfs* st) { return Result(::statvfs(Real(path).c_str(), st)); }

int Chmod(const char* path, mode_t mode, fuse_file_info*) {
  return Result(::chmod(Real(path).c_str(), mode));
}

int Utimens(const char* path, const timespec times[2], fuse_file_info*) {
  return Result(::utimensat(AT_FDCWD, Real(path).c_str(), times, 0));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && !(argc == 4 && std::string(argv[3]) == "--writes-fail")) {
    std::fprintf(stderr, "usage: fuse_folder BACKING MOUNTPOINT [--writes-fail]\n");
    return 2;
  }
  writes_fail = argc == 4;
  static std::string backing = argv[1];
  fuse_operations ops{};
  ops.getattr = GetAttr;
  ops.readdir = ReadDir;
  ops.open = Open;
  ops.create = Create;
  ops.read = Read;
  ops.write = Write;
  ops.truncate = Truncate;
  ops.release = Release;
  ops.fsync = Fsync;
  ops.unlink = Unlink;
  ops.rename = Rename;
  ops.statfs = StatFs;
  ops.chmod = Chmod;
  ops.utimens = Utimens;
  char* args[] = {argv[0], const_cast<char*>("-f"), argv[2]};
  return fuse_main(3, args, &ops, &backing);
}
