// A FUSE folder of the tests' own for the end-to-end tests that need one.
#pragma once

#include <sys/types.h>
#include <sys/vfs.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_dir.h"
#include "support/subprocess.h"

namespace duv::e2e {

// A FUSE mount of a scratch folder of the test's own (fuse_folder, built with the tests), unmounted
// and stopped by its pid at the end. `writes_fail`: every write there fails as a failing disk's
// does (EIO).
class FuseFolder {
 public:
  explicit FuseFolder(const std::filesystem::path& dir, bool writes_fail = false)
      : backing_(dir / "backing"), at_(dir / "mnt") {
    std::filesystem::create_directories(backing_);
    std::filesystem::create_directories(at_);
    std::vector<std::string> argv{FUSE_FOLDER, backing_.string(), at_.string()};
    if (writes_fail) argv.emplace_back("--writes-fail");
    pid_ = testing::Spawn(argv, {.output = dir / "fuse.log"});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pid_ > 0 && std::chrono::steady_clock::now() < deadline && !Mounted()) {
      if (testing::HasEnded(pid_)) {
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!Mounted()) why_ = "fuse_folder did not mount: " + testing::ReadFileBytes(dir / "fuse.log");
  }
  ~FuseFolder() {
    if (Mounted()) testing::Run({"fusermount3", "-u", at_.string()}, {.limit = std::chrono::seconds(10)});
    if (pid_ > 0) testing::Stop(pid_);
  }
  FuseFolder(const FuseFolder&) = delete;
  FuseFolder& operator=(const FuseFolder&) = delete;

  bool Mounted() const {
    struct statfs fs {};
    return ::statfs(at_.c_str(), &fs) == 0 && fs.f_type == 0x65735546;
  }
  const std::string& why() const { return why_; }
  const std::filesystem::path& at() const { return at_; }

 private:
  std::filesystem::path backing_, at_;
  pid_t pid_ = -1;
  std::string why_;
};

}  // namespace duv::e2e
