// The owning descriptor: closed once, by its last owner, with errno untouched; whole reads that
// come through short reads and interruptions, and stop at a failure or the end of the file.
#include "logstore/owned_fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "support/fault_files.h"
#include "support/test_station.h"

namespace duv::testing {
namespace {

using Call = FaultFiles::Call;

std::string Numbered(std::size_t size) {
  // The letters repeat after 23, which shares no factor with sizes such as 45, 150 or 4096, so a
  // piece of such a size lost, repeated or put in the wrong place shows in a comparison.
  std::string bytes(size, ' ');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 23);
  return bytes;
}

TEST(OwnedFd, ClosesOnceWhenItsLastOwnerGoes) {
  TempDir dir;
  WriteFileBytes(dir / "f", "x");
  FaultFiles files;
  {
    OwnedFd first = OwnedFd::Open(files, (dir / "f").c_str(), O_RDONLY);
    ASSERT_TRUE(first.IsOpen());
    // Moving hands the descriptor over without a close. Both owners are destroyed at the end of
    // the block, yet one Close is counted after it.
    OwnedFd second = std::move(first);
    EXPECT_FALSE(first.IsOpen());  // NOLINT(bugprone-use-after-move): moved from on purpose
    EXPECT_EQ(files.open_files, 1);
    EXPECT_TRUE(files.CallsOf("Close").empty());
  }
  EXPECT_EQ(files.open_files, 0);
  EXPECT_EQ(files.CallsOf("Close").size(), 1u);
}

TEST(OwnedFd, TakingAnotherClosesTheOneHeld) {
  TempDir dir;
  WriteFileBytes(dir / "f", "x");
  FaultFiles files;
  OwnedFd held = OwnedFd::Open(files, (dir / "f").c_str(), O_RDONLY);
  // The new file is opened while the old one is still held; the assignment then has to close the
  // old one, or its descriptor would leak.
  held = OwnedFd::Open(files, (dir / "f").c_str(), O_RDONLY);
  EXPECT_EQ(files.open_files, 1);
  EXPECT_EQ(files.CallsOf("Close").size(), 1u);
  held.Close();
  held.Close();
  EXPECT_EQ(files.open_files, 0);
  EXPECT_EQ(files.CallsOf("Close").size(), 2u) << "closing again does nothing";
}

TEST(OwnedFd, AFailedOpenHoldsNothingAndLeavesErrno) {
  TempDir dir;
  FaultFiles files;
  errno = 0;
  OwnedFd missing = OwnedFd::Open(files, (dir / "absent").c_str(), O_RDONLY);
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_EQ(errno, ENOENT);
  missing.Close();
  EXPECT_TRUE(files.CallsOf("Close").empty());
}

TEST(OwnedFd, ClosingLeavesErrnoAsItWas) {
  TempDir dir;
  WriteFileBytes(dir / "f", "x");
  FaultFiles files;
  OwnedFd fd = OwnedFd::Open(files, (dir / "f").c_str(), O_RDONLY);
  files.during = [](Call call) {
    if (call == Call::kClose) errno = EBADF;  // what a failing close would leave
  };
  // Set just before the close, since the calls above may change errno. The hook puts EBADF there
  // during the close, so Close has to save the value and put it back; a caller can then close
  // first and report the earlier error after.
  errno = ENOSPC;
  fd.Close();
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_FALSE(fd.IsOpen());
}

TEST(ReadFullyAt, ComesThroughShortReadsAndInterruptionsAndStopsAtAFailureOrTheEnd) {
  const std::string content = Numbered(1000);
  const struct {
    const char* name;
    std::vector<FaultFiles::Fault> faults;
    std::size_t size;
    off_t offset;
    std::size_t bytes;  // what the whole read moves
    int error;
    // A read that ends early is followed by another: 150 + 150 + 100 makes three for 400 bytes. At
    // offset 800 the first brings 200 bytes, and a second, bringing none, shows the end.
    std::size_t reads;  // ReadAt calls made
  } cases[] = {
      {"one read", {}, 400, 100, 400, 0, 1},
      {"short reads", {{.call = Call::kReadAt, .transfer = 150, .times = 2}}, 400, 100, 400, 0, 3},
      {"interrupted twice", {{.call = Call::kReadAt, .error = EINTR, .times = 2}}, 400, 100, 400, 0, 3},
      {"up to the end", {}, 400, 800, 200, 0, 2},
      {"past the end", {}, 10, 2000, 0, 0, 1},
      {"fails at once", {{.call = Call::kReadAt, .error = EIO}}, 400, 0, 0, EIO, 1},
      {"fails after a short read",
       {{.call = Call::kReadAt, .transfer = 45, .times = 1}, {.call = Call::kReadAt, .error = ENOSPC}},
       400,
       0,
       45,
       ENOSPC,
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFileBytes(dir / "f", content);
    FaultFiles files;
    for (const auto& fault : c.faults) files.Inject(fault);
    OwnedFd fd = OwnedFd::Open(files, (dir / "f").c_str(), O_RDONLY);
    std::string buffer(c.size, '\0');
    const Transfer done = fd.ReadFullyAt(buffer.data(), c.size, c.offset);
    // An error does not wipe out what came before it: after 45 bytes and then ENOSPC both are
    // given, and those 45 are in the buffer.
    EXPECT_EQ(done.bytes, c.bytes);
    EXPECT_EQ(done.error, c.error);
    EXPECT_EQ(files.CallsOf("ReadAt").size(), c.reads);
    // substr throws when its start is past the end, so offset 2000 is held to the content's 1000,
    // where it gives an empty string.
    const std::size_t from = std::min(static_cast<std::size_t>(c.offset), content.size());
    EXPECT_EQ(buffer.substr(0, done.bytes), content.substr(from, done.bytes));
  }
}

TEST(ReadToEnd, ReadsAFileLongerThanOneBlockWhole) {
  TempDir dir;
  const std::string content = Numbered(200000);
  WriteFileBytes(dir / "f", content);
  OwnedFd fd = OwnedFd::Open(PosixFiles(), (dir / "f").c_str(), O_RDONLY);
  EXPECT_EQ(fd.ReadToEnd(), content);
}

TEST(ReadToEnd, ReadsAPipeInOrderToItsEnd) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  OwnedFd reading(PosixFiles(), ends[0]);
  const std::string content = Numbered(150000);  // more than the pipe holds: read while written
  std::thread writer([&] {
    // The writing end belongs to this thread and closes when the thread's work ends. The reader
    // meets the end of the pipe after that; an end left open would keep ReadToEnd waiting.
    OwnedFd writing(PosixFiles(), ends[1]);
    std::size_t put = 0;
    while (put < content.size()) {
      const ssize_t n = ::write(writing.get(), content.data() + put, content.size() - put);
      if (n <= 0) return;
      put += static_cast<std::size_t>(n);
    }
  });
  const std::optional<std::string> text = reading.ReadToEnd();
  // The thread uses content and ends by reference, so it has to finish before they go; a
  // std::thread destroyed unjoined ends the program.
  writer.join();
  EXPECT_EQ(text, content);
}

TEST(ReadToEnd, ReadsThroughTheFileLayerWhoseFaultsReachIt) {
  TempDir dir;
  const std::string content = Numbered(100000);
  WriteFileBytes(dir / "f", content);
  struct Case {
    const char* what;
    FaultFiles::Fault fault;
    // No text means the read must fail. In the second case that holds although the first read
    // succeeded: the part read is not given out as if it were the whole.
    std::optional<std::string> text;
    int error;
  };
  const Case cases[] = {
      {"a failing read", {.call = FaultFiles::Call::kRead, .error = EIO}, std::nullopt, EIO},
      {"a failing second read",
       {.call = FaultFiles::Call::kRead, .error = EIO, .skip = 1},
       std::nullopt,
       EIO},
      {"interrupted reads, retried",
       {.call = FaultFiles::Call::kRead, .error = EINTR, .times = 3},
       content,
       0},
      {"short reads", {.call = FaultFiles::Call::kRead, .transfer = 7, .times = 5}, content, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FaultFiles files;
    files.Inject(c.fault);
    OwnedFd fd = OwnedFd::Open(files, (dir / "f").c_str(), O_RDONLY);
    errno = 0;
    EXPECT_EQ(fd.ReadToEnd(), c.text);
    if (!c.text) {
      EXPECT_EQ(errno, c.error);
    }
    // The blank in "Read " leaves out ReadAt, so this shows that the bytes came through the
    // layer's plain reads.
    EXPECT_FALSE(files.CallsOf("Read ").empty());
  }
}

TEST(ReadToEnd, AFailedReadGivesNothingWithErrnoSet) {
  TempDir dir;
  // A folder can be opened for reading, but read on it gives EISDIR: a real failure, with no fault
  // put in.
  OwnedFd folder = OwnedFd::Open(PosixFiles(), dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_TRUE(folder.IsOpen());
  errno = 0;
  EXPECT_EQ(folder.ReadToEnd(), std::nullopt);
  EXPECT_EQ(errno, EISDIR);
}

}  // namespace
}  // namespace duv::testing
