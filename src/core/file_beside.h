// A file written whole or not at all: the bytes go to a new file beside the target, in the same
// folder, which is renamed over the target only once it is complete. A run that fails or is killed
// half way leaves the target as it was (and at worst a hidden ".name.XXXXXX" beside it).
#pragma once

#include <filesystem>
#include <string>

namespace duv {

class FileBeside {
 public:
  // Makes the new file beside `target` (the file a symlink leads to, when `target` is one). Throws
  // FatalError naming the target and the reason when the folder cannot take it.
  explicit FileBeside(const std::filesystem::path& target);
  // Removes the new file unless it was put in place.
  ~FileBeside();
  FileBeside(const FileBeside&) = delete;
  FileBeside& operator=(const FileBeside&) = delete;

  // Where to write the bytes.
  const std::filesystem::path& path() const { return path_; }
  // Flushes the new file to the disk and renames it over the target; throws FatalError
  // naming the target and the reason.
  void PutInPlace();

 private:
  std::filesystem::path target_;
  std::filesystem::path path_;
  bool placed_ = false;
};

}  // namespace duv
