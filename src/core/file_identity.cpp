/*
 * Reduces paths and descriptors to device and inode, then searches the files read for the first
 * with the same pair.
 */
#include "core/file_identity.h"

#include <sys/stat.h>

namespace duv {
namespace {

std::optional<std::string> FirstOf(const std::optional<FileIdentity>& identity,
                                   const std::vector<std::string>& read) {
  // Two empty optionals compare equal, so without this an output not yet made would match the
  // first missing file in the list.
  if (!identity) return std::nullopt;
  for (const std::string& path : read) {
    // A file that cannot be examined gives no identity and so never equals the one sought.
    if (!path.empty() && IdentityOf(path) == identity) return path;
  }
  return std::nullopt;
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{st.st_dev, st.st_ino};
}

std::optional<FileIdentity> IdentityOfDescriptor(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return FileIdentity{st.st_dev, st.st_ino};
}

std::optional<std::string> ReadFileAt(const std::string& written, const std::vector<std::string>& read) {
  return FirstOf(IdentityOf(written), read);
}

std::optional<std::string> ReadFileBehind(int fd, const std::vector<std::string>& read) {
  return FirstOf(IdentityOfDescriptor(fd), read);
}

}  // namespace duv
