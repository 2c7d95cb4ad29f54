// The .adi file an import reads: a regular file only (a device such as /dev/zero, a pipe or a
// folder is refused before a byte is read), read in order a block at a time.
#pragma once

#include <string>

#include "adif/adi_parser.h"

namespace duv {

class ImportFile final : public ByteSource {
 public:
  // Throws FatalError when the file cannot be opened or is not a regular file.
  explicit ImportFile(const std::string& path);
  ~ImportFile() override;
  ImportFile(const ImportFile&) = delete;
  ImportFile& operator=(const ImportFile&) = delete;

  std::size_t Size() const override { return size_; }
  // Throws FatalError when a read fails.
  std::size_t Read(char* to, std::size_t size) override;
  void Rewind() override;

 private:
  std::string path_;
  int fd_ = -1;
  std::size_t size_ = 0;
};

}  // namespace duv
