// Standard error sent to a file while this lives, for tests that check what a library prints
// there (or that it prints nothing).
#pragma once

#include <filesystem>
#include <string>

namespace duv::testing {

class CapturedStandardError {
 public:
  explicit CapturedStandardError(const std::filesystem::path& file);
  ~CapturedStandardError() { Restore(); }
  CapturedStandardError(const CapturedStandardError&) = delete;
  CapturedStandardError& operator=(const CapturedStandardError&) = delete;

  // Puts standard error back and gives what was written to it meanwhile.
  std::string Text();

 private:
  void Restore();

  std::filesystem::path file_;
  int saved_ = -1;
};

}  // namespace duv::testing
