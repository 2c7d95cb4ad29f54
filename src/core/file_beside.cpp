/*
 * Makes a uniquely named file beside the target, lets the caller fill it by path, then syncs and
 * renames it; the caller's own buffers must be flushed before PutInPlace.
 */
#include "core/file_beside.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/fatal_error.h"

namespace duv {
namespace {

FatalError Failed(const std::filesystem::path& target, int error) {
  return FatalError(Failure::FileUnwritable, target.string(), std::strerror(error));
}

// A new file gets the permissions any other new file would: 0666 less the umask.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

FileBeside::FileBeside(const std::filesystem::path& target) : target_(target) {
  std::error_code ignored;
  if (std::filesystem::is_symlink(target_, ignored))
    target_ = std::filesystem::weakly_canonical(target_, ignored);
  // A failed resolution returns an empty path; the path as given is then used, and the rename
  // replaces the link itself.
  if (target_.empty()) target_ = target;
  std::string pattern = (target_.parent_path() / ("." + target_.filename().string() + ".XXXXXX")).string();
  // mkostemp writes the chosen name into the pattern and makes the file for its owner alone, hence
  // the wider mode set next.
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) throw Failed(target, errno);
  ::fchmod(fd, NewFileMode());
  ::close(fd);
  path_ = pattern;
}

FileBeside::~FileBeside() {
  if (!placed_) ::unlink(path_.c_str());
}

void FileBeside::PutInPlace() {
  const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Failed(target_, errno);
  const int synced = ::fsync(fd);
  // Saved before close can overwrite it.
  const int sync_error = errno;
  ::close(fd);
  if (synced != 0) throw Failed(target_, sync_error);
  if (::rename(path_.c_str(), target_.c_str()) != 0) throw Failed(target_, errno);
  // Set only after the rename, so a failure before it leaves the destructor to remove the file.
  placed_ = true;
}

}  // namespace duv
