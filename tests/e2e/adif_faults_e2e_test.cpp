// duvlog-adif import meeting what an operator's machine does to it: a full disk, a file size limit,
// a termination signal halfway through, a kill. Whatever stops it, the log is as it was before and
// the tool says so; only a kill, which cannot be caught, leaves what it had written, in whole
// records that a second run completes.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "logbook_steps.h"
#include "support/subprocess.h"

namespace duv::e2e {
namespace {

const std::string kLog = FixtureRecord("W1AW", "FN31", "CW") + FixtureRecord("K2XYZ", "FN20", "FT8");

// `n` contacts a minute apart: far more than one of the import's writes holds.
std::string ManyContacts(int n) {
  std::string text = "made for a test\n<EOH>\n";
  for (int i = 0; i < n; ++i) {
    const int minute = i % (24 * 60), day = 1 + i / (24 * 60) % 28, month = 1 + i / (24 * 60 * 28) % 12;
    char record[96];
    std::snprintf(record, sizeof record, "<CALL:6>DL%04d<QSO_DATE:8>%04d%02d%02d<TIME_ON:4>%02d%02d<EOR>\n",
                  i % 10000, 2000 + i / (24 * 60 * 28 * 12), month, day, minute / 60, minute % 60);
    text += record;
  }
  return text;
}

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

std::string ImportLine(const std::filesystem::path& input, const std::filesystem::path& log) {
  return "exec '" DUVLOG_ADIF_BINARY "' import " + Quoted(input) + " --log " + Quoted(log) + " --zone utc";
}

// A small file system of its own for the log, taken away again at the end; root only.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(const std::filesystem::path& at) : at_(at) {
    std::filesystem::create_directory(at);
    mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=1m") == 0;
    if (!mounted_) error_ = std::strerror(errno);
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }

 private:
  std::filesystem::path at_;
  bool mounted_ = false;
  std::string error_;
};

// Starts the import and, once its first write has reached the log, sends `signal`: the import is
// stopped while the log is looked at, so the signal is sure to find it halfway. Its exit status,
// with standard output and error in `output`.
int SignalHalfway(const std::string& line, const std::filesystem::path& log, int signal,
                  const std::filesystem::path& output) {
  const pid_t pid = testing::Spawn({"/bin/sh", "-c", line}, {.output = output});
  if (pid < 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    ::kill(pid, SIGSTOP);
    int status = 0;
    if (::waitpid(pid, &status, WUNTRACED) != pid || !WIFSTOPPED(status)) {
      ADD_FAILURE() << "the import ended before the signal could be sent";
      return -1;
    }
    std::error_code ignored;
    const bool written = std::filesystem::file_size(log, ignored) > kLog.size();
    if (written) ::kill(pid, signal);
    ::kill(pid, SIGCONT);
    if (written) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return testing::Reap(pid, deadline);
}

TEST(AdifFaults, WhateverStopsAnImportTheLogIsAsItWasAndTheToolSaysWhy) {
  struct Case {
    const char* what;
    int signal;              // sent halfway; 0: none
    bool small_file_system;  // the log on a file system of 1 MiB
    const char* limit;       // a shell's ulimit -f, or empty
    std::string message;
  };
  const Case cases[] = {
      {"the disk fills up", 0, true, "", "No space left on device; nothing was added"},
      {"the file size limit is reached (SIGXFSZ)", 0, false, "1024", "File too large; nothing was added"},
      {"SIGINT", SIGINT, false, "", "interrupted by SIGINT; nothing was added"},
      {"SIGTERM", SIGTERM, false, "", "interrupted by SIGTERM; nothing was added"},
      {"SIGHUP", SIGHUP, false, "", "interrupted by SIGHUP; nothing was added"},
  };
  TempDir dir;
  const std::filesystem::path input = dir.path() / "big.adi";
  WriteFileBytes(input, ManyContacts(400000));
  std::string not_run;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<SmallFileSystem> small;
    std::filesystem::path folder = dir.path();
    if (c.small_file_system) {
      // Mounting needs root (CI runs as root); the file size limit below fails the same writes.
      small.emplace(dir.path() / "small");
      if (!small->mounted()) {
        not_run = "the full disk needs a small file system of its own: mount said " + small->error();
        continue;
      }
      folder = dir.path() / "small";
    }
    const std::filesystem::path log = folder / "record.dat";
    WriteFileBytes(log, kLog);
    std::string line = ImportLine(input, log);
    if (*c.limit) line = std::string("ulimit -f ") + c.limit + "; " + line;
    const std::filesystem::path output = dir.path() / "output.txt";
    int status = -1;
    if (c.signal != 0) {
      status = SignalHalfway(line, log, c.signal, output);
    } else {
      const testing::Finished done = testing::Run({"/bin/sh", "-c", line + " >" + Quoted(output) + " 2>&1"});
      status = done.status;
    }
    const std::string said = ReadFileBytes(output);
    EXPECT_EQ(status, 1) << said;
    EXPECT_NE(said.find(log.string() + ": " + c.message + ", the log is as it was before the import.\n"),
              std::string::npos)
        << said;
    const std::string after = ReadFileBytes(log);
    EXPECT_TRUE(after == kLog) << "the log holds " << after.size() << " bytes";
  }
  if (!not_run.empty()) GTEST_SKIP() << not_run;
}

TEST(AdifFaults, AfterAKillTheLogHoldsWholeRecordsAndASecondRunAddsTheRest) {
  TempDir dir;
  const std::filesystem::path input = dir.path() / "big.adi", log = dir.path() / "record.dat";
  constexpr int kContacts = 400000;
  WriteFileBytes(input, ManyContacts(kContacts));
  WriteFileBytes(log, kLog);
  SignalHalfway(ImportLine(input, log), log, SIGKILL, dir.path() / "output.txt");
  const std::string killed = ReadFileBytes(log);
  ASSERT_GT(killed.size(), kLog.size());
  ASSERT_LT(killed.size(), kLog.size() + kContacts * kRecordBytes) << "the kill came after the end";
  EXPECT_EQ(killed.substr(0, kLog.size()), kLog);

  const testing::Finished again = testing::Run({"/bin/sh", "-c", ImportLine(input, log)});
  EXPECT_EQ(again.status, 0) << again.err;
  const long long whole = static_cast<long long>((killed.size() - kLog.size()) / kRecordBytes);
  EXPECT_NE(again.out.find("Added " + std::to_string(kContacts - whole) + " contacts; the log now holds " +
                           std::to_string(2 + kContacts) + " records."),
            std::string::npos)
      << again.out.substr(0, 300);
  const std::string after = ReadFileBytes(log);
  ASSERT_EQ(after.size(), kLog.size() + kContacts * kRecordBytes);
  EXPECT_TRUE(after.compare(0, kLog.size() + whole * kRecordBytes, killed, 0,
                            kLog.size() + whole * kRecordBytes) == 0)
      << "the records written before the kill stay as they were";
}

// confirm's left-over file meeting a full disk: the file of the run before stays whole, the tool says
// why, and the log is not touched.
TEST(AdifFaults, AFullDiskKeepsTheOldLeftOverFileWhole) {
  TempDir dir;
  SmallFileSystem small(dir.path() / "small");
  if (!small.mounted())
    GTEST_SKIP() << "the full disk needs a small file system of its own: " << small.error();
  const std::filesystem::path log = dir.path() / "record.dat", report = dir.path() / "lotwreport.adi";
  WriteFileBytes(log, kLog);
  // Some 1.5 MB of confirmations no contact of the log fits.
  std::string text = "<PROGRAMID:4>LoTW<EOH>\n";
  for (int i = 0; i < 15000; ++i) {
    char record[160];
    std::snprintf(record, sizeof record,
                  "<CALL:6>DL%04d<BAND:3>20M<MODE:3>FT8<QSO_DATE:8>20230102<TIME_ON:6>%02d%02d00"
                  "<QSL_RCVD:1>Y<QSLRDATE:8>20230110<EOR>\n",
                  i % 10000, i / 60 % 24, i % 60);
    text += record;
  }
  WriteFileBytes(report, text + "<APP_LoTW_EOF>\n");
  const std::filesystem::path left = dir.path() / "small" / "left.adi";
  const std::string yesterday = "the left-overs of the run before\n";
  WriteFileBytes(left, yesterday);

  const testing::Finished run = testing::Run({DUVLOG_ADIF_BINARY, "confirm", report.string(), "--log",
                                              log.string(), "--zone", "utc", "--unmatched", left.string()});
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_EQ(run.err, "duvlog-adif: the unmatched confirmations were not written: cannot write " +
                         left.string() +
                         ": No space left on device. Nothing was written to the log; the file there before "
                         "is as it was.\n");
  EXPECT_EQ(ReadFileBytes(left), yesterday);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "small"))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"left.adi"}) << "nothing half written left behind";
  EXPECT_EQ(ReadFileBytes(log), kLog);
}

}  // namespace
}  // namespace duv::e2e
