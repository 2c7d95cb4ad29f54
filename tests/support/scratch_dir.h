// Scratch folders and whole-file reads and writes for the tests.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace duv::testing {

// A fresh directory under the system's temporary directory, removed with everything in it, even
// entries a test left read-only or inaccessible.
class TempDir {
 public:
  explicit TempDir(std::string_view prefix = "duvlog-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// A whole file's bytes; empty if it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);
// Writes the file anew; throws std::runtime_error if it cannot.
void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes);

}  // namespace duv::testing
