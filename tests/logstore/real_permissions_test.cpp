// Refusals of the real file system: run as an unprivileged user (the tests may run as root, who
// is never refused), and out of descriptors.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "log_test_kit.h"
#include "support/test_station.h"

namespace duv::testing {
namespace {

const std::string kTwoRecords = RecordBytes("K1AB") + RecordBytes("K2CD");

// Opens the log, reads record 1 and writes record 3, saying how each went.
std::string OpenReadWrite(const std::string& path) {
  LogStore log;
  std::string said = "open: " + Said(FailureOf([&] { log.OpenLog(path); }));
  if (!log.IsOpen()) return said;
  said += ", count " + std::to_string(log.RecordCount());
  said += "; read: " + Said(FailureOf([&] { log.ReadContact(1); }));
  SetCurrentBytes(log, RecordBytes("W1AW"));
  said += "; write: " + Said(FailureOf([&] { log.WriteContact(3); }));
  return said;
}

TEST(LogPermissions, TheFileModesDecideHowTheLogOpens) {
  const std::string kFine = "(no fatal error)";
  const struct {
    const char* name;
    bool file_exists;
    mode_t file_mode;
    mode_t dir_mode;
    std::string said;
    bool written;
  } cases[] = {
      {"read and write", true, 0666, 0777,
       "open: " + kFine + ", count 2; read: " + kFine + "; write: " + kFine, true},
      {"read only", true, 0444, 0777,
       "open: " + kFine + ", count 2; read: " + kFine + "; write: Path/File access error", false},
      {"write only", true, 0222, 0777,
       "open: " + kFine + ", count 2; read: Path/File access error; write: " + kFine, true},
      {"no access", true, 0000, 0777, "open: Permission denied", false},
      {"a directory that cannot be searched", true, 0666, 0666, "open: Permission denied", false},
      {"missing in a directory that cannot be written", false, 0, 0555, "open: Permission denied", false},
  };
  TempDir probes;  // where the child checks that file modes bind it
  ASSERT_EQ(::chmod(probes.path().c_str(), 0755), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto log_path = dir / "record.dat";
    if (c.file_exists) {
      WriteFileBytes(log_path, kTwoRecords);
      ASSERT_EQ(::chmod(log_path.c_str(), c.file_mode), 0);
    }
    ASSERT_EQ(::chmod(dir.path().c_str(), c.dir_mode), 0);
    ChildOutcome child =
        InChildProcess(probes.path(), true, [&] { return OpenReadWrite(log_path.string()); });
    ::chmod(dir.path().c_str(), 0777);
    if (child.how == ChildOutcome::kUnavailable) GTEST_SKIP() << child.text;
    ASSERT_EQ(child.how, ChildOutcome::kRan) << child.text;
    EXPECT_EQ(child.text, c.said);
    if (c.file_exists) {
      ::chmod(log_path.c_str(), 0666);
      EXPECT_EQ(ReadFileBytes(log_path), c.written ? kTwoRecords + RecordBytes("W1AW") : kTwoRecords);
    } else {
      EXPECT_FALSE(std::filesystem::exists(log_path));
    }
  }
}

TEST(LogPermissions, OutOfDescriptors) {
  TempDir dir;
  WriteFileBytes(dir / "record.dat", kTwoRecords);
  const std::string path = (dir / "record.dat").string();
  ChildOutcome child = InChildProcess(dir.path(), false, [&] {
    // One open and one failure beforehand: a sanitizer checking the first use of a polymorphic
    // type needs descriptors of its own, which must not be the ones this test takes away.
    LogStore log;
    log.OpenLog(path);
    log.CloseLog();
    FailureOf([] { throw FatalError(Failure::TooManyFiles); });
    rlimit few{16, 16};
    if (::setrlimit(RLIMIT_NOFILE, &few) != 0) return std::string("no limit");
    while (::dup(0) >= 0) {
    }
    return Said(FailureOf([&] { log.OpenLog(path); }));
  });
  ASSERT_EQ(child.how, ChildOutcome::kRan) << child.text;
  EXPECT_EQ(child.text, Said(Failure::TooManyFiles));
}

}  // namespace
}  // namespace duv::testing
