// The log file on the real file system: opening, counting, reading, writing, the end flag, the
// lock, and fitting texts into fields.
#include "logstore/log_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "log_test_kit.h"
#include "logstore/record_fields.h"
#include "support/earlier_version_locks.h"
#include "support/test_station.h"

namespace duv::testing {
namespace {

namespace fs = std::filesystem;

const std::string kZeros(45, '\0');

// `count` distinct records, then `tail` stray bytes.
std::string LogOf(int count, int tail = 0) {
  // Each record has its number in the callsign, so one read from or written to the wrong place
  // shows. The bytes depend on the arguments alone: LogOf(2, 10) is 100 bytes, K1, K2 and
  // "abcdefghij", and LogOf(4) begins with LogOf(2), which lets a test grow a log by rewriting it.
  std::string bytes;
  for (int i = 1; i <= count; ++i)
    bytes += RecordBytes("K" + std::to_string(i), "FN42", "01-02-2026", "10:00:00", "14.074", "FT8", "Y");
  for (int i = 0; i < tail; ++i) bytes += static_cast<char>('a' + i % 26);
  return bytes;
}

TEST(LogOpen, CreatesAMissingLogEmptyWithOrdinaryAttributes) {
  TempDir dir;
  // The mask belongs to the whole process, so it is put back before the first assertion that could
  // leave the test. Under 027 a creation mode of 0666 comes out as 0640, the permissions expected
  // below.
  const mode_t saved = ::umask(027);
  LogStore log;
  log.OpenLog((dir / "record.dat").string());
  ::umask(saved);
  ASSERT_TRUE(fs::is_regular_file(dir / "record.dat"));
  EXPECT_EQ(fs::file_size(dir / "record.dat"), 0u);
  EXPECT_EQ(fs::status(dir / "record.dat").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(log.RecordCount(), 0);
  EXPECT_FALSE(log.LogAtEnd());
  EXPECT_TRUE(log.IsOpen());
}

TEST(LogOpen, CountsWholeRecordsAndLeavesTheFileAlone) {
  // Sizes on both sides of a record's edge: 44 bytes count as 0 records, 45 and 46 as 1, 134 as 2
  // with 44 left over.
  for (int size : {0, 1, 44, 45, 46, 89, 90, 100, 134, 135, 4500, 4544}) {
    SCOPED_TRACE(size);
    TempDir dir;
    const std::string bytes = LogOf(size / 45, size % 45);
    WriteFileBytes(dir / "record.dat", bytes);
    LogStore log;
    log.OpenLog((dir / "record.dat").string());
    EXPECT_EQ(log.RecordCount(), size / 45);
    EXPECT_FALSE(log.LogAtEnd());
    // Closed before comparing, so a change made on closing would show as well.
    log.CloseLog();
    EXPECT_EQ(ReadFileBytes(dir / "record.dat"), bytes);
  }
}

TEST(LogOpen, PathsThatCannotHoldTheLog) {
  TempDir dir;
  WriteFileBytes(dir / "plain", "x");
  fs::create_directory(dir / "record.dat");
  const struct {
    fs::path path;
    Failure message;
  } cases[] = {
      {dir / "missing" / "record.dat", Failure::PathNotFound},
      {dir / "plain" / "record.dat", Failure::PathNotFound},  // a path part that is no directory
      {dir / "record.dat", Failure::PathFileAccessError},     // the log's name is taken by a directory
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    LogStore log;
    EXPECT_EQ(FailureOf([&] { log.OpenLog(c.path.string()); }), c.message);
    EXPECT_FALSE(log.IsOpen());
  }
  EXPECT_FALSE(fs::exists(dir / "missing"));
  EXPECT_EQ(ReadFileBytes(dir / "plain"), "x");
}

TEST(LogStore, AHundredByteLogTakesItsNextContactOverItsTail) {
  TestStation st(LogOf(2, 10));
  ASSERT_EQ(st.log.RecordCount(), 2);
  const std::string before = st.LogBytes();
  // The count goes from 2 to 3, so record 3 is written at bytes 90 to 134. It covers the ten stray
  // bytes at 90 to 99, and the file grows from 100 to 135.
  st.log.RaiseRecordCount();
  SetCurrentBytes(st.log, RecordBytes("W1AW", "FN31", "12-22-2026", "10:07:16", "7.074", "CW", "N"));
  st.log.WriteContact(st.log.RecordCount());
  const std::string after = st.LogBytes();
  ASSERT_EQ(after.size(), 135u);
  EXPECT_EQ(after.substr(0, 90), before.substr(0, 90));
  EXPECT_EQ(after.substr(90), RecordBytes("W1AW", "FN31", "12-22-2026", "10:07:16", "7.074", "CW", "N"));
}

TEST(LogStore, AWholeLogGrowsByExactlyOneRecord) {
  TestStation st(LogOf(3));
  st.log.RaiseRecordCount();
  SetCurrentBytes(st.log, RecordBytes("N0CALL"));
  st.log.WriteContact(4);
  EXPECT_EQ(st.LogBytes(), LogOf(3) + RecordBytes("N0CALL"));
}

TEST(LogStore, TheEndFlag) {
  TestStation st(LogOf(3));
  EXPECT_FALSE(st.log.LogAtEnd()) << "after opening";
  // The flag tells whether the last read came up short, not whether a further record exists, so
  // reading record 3 of 3 leaves it false.
  st.log.ReadContact(3);
  EXPECT_FALSE(st.log.LogAtEnd()) << "after the last whole record";
  EXPECT_EQ(CurrentBytes(st.log), LogOf(3).substr(90));
  st.log.ReadContact(4);
  EXPECT_TRUE(st.log.LogAtEnd()) << "after the record past the end";
  EXPECT_EQ(CurrentBytes(st.log), kZeros);
  st.log.ReadContact(9);
  EXPECT_TRUE(st.log.LogAtEnd());
  st.log.ReadContact(1);
  EXPECT_FALSE(st.log.LogAtEnd()) << "after a whole read";
  // Raises the flag again so that the write has something to clear. It also empties the current
  // record, so the write puts 45 zero bytes over record 2.
  st.log.ReadContact(4);
  st.log.WriteContact(2);
  EXPECT_FALSE(st.log.LogAtEnd()) << "after a write";
  EXPECT_EQ(CurrentBytes(st.log), kZeros) << "a write leaves the record as it was";
}

TEST(LogStore, TheEndFlagOfAnEmptyLog) {
  TestStation st;
  EXPECT_FALSE(st.log.LogAtEnd());
  st.log.ReadContact(1);
  EXPECT_TRUE(st.log.LogAtEnd());
  EXPECT_EQ(CurrentBytes(st.log), kZeros);
  EXPECT_EQ(st.LogBytes(), "") << "reading changes nothing";
}

TEST(LogStore, APartialRecordReadsWhatIsThereAndZerosForTheRest) {
  TestStation st(LogOf(2, 10));
  // Record 3 would span bytes 90 to 134 but the file stops at 100: ten letters come, 35 zeros
  // follow, and the flag is raised although some bytes were read.
  st.log.ReadContact(3);
  EXPECT_TRUE(st.log.LogAtEnd());
  EXPECT_EQ(CurrentBytes(st.log), "abcdefghij" + std::string(35, '\0'));
  st.log.ReadContact(2);
  EXPECT_FALSE(st.log.LogAtEnd());
}

TEST(LogStore, FieldsKeepTheirFillingBlanksThroughTheFile) {
  TestStation st;
  ContactRecord r{};
  StoreField(r, kCallsignField, "K1AB");
  StoreField(r, kGridField, "FN42XX");
  StoreField(r, kDateField, "12-22-2026");
  StoreField(r, kTimeField, "10:07:16");
  StoreField(r, kMhzField, "14.074");
  StoreField(r, kModeField, "ft8");
  StoreField(r, kConfirmedField, "");
  st.log.SetCurrentRecord(r);
  st.log.RaiseRecordCount();
  st.log.WriteContact(1);
  EXPECT_EQ(st.LogBytes(), RecordBytes("K1AB", "FN42X", "12-22-2026", "10:07:16", "14.074", "ft8", " "));

  // A store that did not write the record has to take the blanks from the file, not from its own
  // memory.
  LogStore again;
  st.log.CloseLog();
  again.OpenLog(st.log_path.string());
  again.ReadContact(1);
  EXPECT_EQ(FieldBytes(again.CurrentRecord(), kCallsignField), "K1AB      ");
  EXPECT_EQ(FieldBytes(again.CurrentRecord(), kModeField), "ft8 ");
  EXPECT_EQ(FieldBytes(again.CurrentRecord(), kConfirmedField), " ");
}

TEST(LogStore, RecordNumbersBelowOneAreRefused) {
  TestStation st(LogOf(2));
  // LLONG_MIN - 1 does not fit in a long long, so the number has to be refused before an offset is
  // worked out from it.
  for (long long n : {0LL, -1LL, LLONG_MIN}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(FailureOf([&] { st.log.ReadContact(n); }), Failure::BadRecordNumber);
    EXPECT_EQ(FailureOf([&] { st.log.WriteContact(n); }), Failure::BadRecordNumber);
  }
  EXPECT_EQ(st.LogBytes(), LogOf(2));
}

TEST(LogStore, NumbersBeyondAnyFileReadAsZerosAndCannotBeWritten) {
  TestStation st(LogOf(2));
  // The record is not zero beforehand, so the zeros seen after the read come from the read.
  SetCurrentBytes(st.log, RecordBytes("X"));
  st.log.ReadContact(LLONG_MAX);
  EXPECT_TRUE(st.log.LogAtEnd());
  EXPECT_EQ(CurrentBytes(st.log), kZeros);
  SetCurrentBytes(st.log, RecordBytes("X"));
  // Record LLONG_MAX would start near 45 * 2^63, more than a 64-bit offset holds. The write is
  // refused as a full disk, not as a bad number, and the file stays as it was.
  EXPECT_EQ(FailureOf([&] { st.log.WriteContact(LLONG_MAX); }), Failure::DiskFull);
  EXPECT_EQ(st.LogBytes(), LogOf(2));
}

// Offsets past 4 GiB, and a record count past what 32 bits hold.
TEST(LogStore, SparseLogsOfManyGiB) {
  // The first size holds 95443720 records and 38 stray bytes, with the last record past 4 GiB. The
  // second holds 4294967299 records and 7 stray bytes; a count cut to 32 bits would be 3.
  for (off_t size : {(off_t{1} << 32) + 45 * 3 + 7, off_t{45} * ((off_t{1} << 32) + 3) + 7}) {
    SCOPED_TRACE(size);
    TempDir dir;
    {
      int fd = ::open((dir / "record.dat").c_str(), O_CREAT | O_WRONLY, 0644);
      ASSERT_GE(fd, 0);
      // ftruncate lengthens the file without writing data, so a file system with sparse files
      // stores next to nothing. One that refuses the length skips the test.
      const bool grown = ::ftruncate(fd, size) == 0;
      ::close(fd);
      if (!grown) GTEST_SKIP() << "the temporary file system takes no file of " << size << " bytes";
    }
    const long long count = size / 45;
    LogStore log;
    log.OpenLog((dir / "record.dat").string());
    EXPECT_EQ(log.RecordCount(), count);
    log.ReadContact(count);
    EXPECT_FALSE(log.LogAtEnd());
    // These zeros are the file's own, read from its hole: the record is whole, so the flag stays
    // down.
    EXPECT_EQ(CurrentBytes(log), kZeros);

    log.RaiseRecordCount();
    SetCurrentBytes(log, RecordBytes("FAR"));
    log.WriteContact(count + 1);
    EXPECT_EQ(fs::file_size(dir / "record.dat"), static_cast<std::uintmax_t>((count + 1) * 45));
    char bytes[45];
    int fd = ::open((dir / "record.dat").c_str(), O_RDONLY);
    // Read back without the store, at count * 45, so an offset wrong in the same way for writing
    // and reading would be caught.
    ASSERT_EQ(::pread(fd, bytes, 45, static_cast<off_t>(count) * 45), 45);
    ::close(fd);
    EXPECT_EQ(std::string(bytes, 45), RecordBytes("FAR"));
    SetCurrentBytes(log, kZeros);
    log.ReadContact(count + 1);
    EXPECT_EQ(CurrentBytes(log), RecordBytes("FAR"));
    log.ReadContact(count + 2);
    EXPECT_TRUE(log.LogAtEnd());
  }
}

TEST(FitText, CutsOrFillsAndChangesNothingElse) {
  // The bytes A, NUL, 0xE9 are given with a length because the string would otherwise end at the
  // NUL. They must pass unchanged, so the fitting may not stop at a NUL or alter bytes above 127.
  // Leading blanks and case stay too, and width 0 gives an empty field.
  const struct {
    std::string text;
    std::size_t width;
    std::string field;
  } cases[] = {
      {"ABCDEFGHIJKL", 10, "ABCDEFGHIJ"},
      {"", 10, "          "},
      {"ABCDEFGHIJ", 10, "ABCDEFGHIJ"},
      {"K1AB", 10, "K1AB      "},
      {"  k1ab ", 10, "  k1ab    "},
      {"FN42XX", 5, "FN42X"},
      {std::string("A\0\xE9", 3), 5, std::string("A\0\xE9  ", 5)},
      {"Y", 1, "Y"},
      {"", 1, " "},
      {"ANY", 0, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FitText(c.text, c.width), c.field) << '"' << c.text << "\" in " << c.width;
}

TEST(LogLock, LogbooksShareTheLogAndEachAppendsAtItsTrueEnd) {
  TestStation st(LogOf(2, 10));
  LogStore second;
  second.OpenLog(st.log_path.string());
  ASSERT_TRUE(second.IsOpen());
  EXPECT_EQ(st.LogBytes(), LogOf(2, 10)) << "opening changes nothing";

  SetCurrentBytes(st.log, RecordBytes("MINE"));
  EXPECT_EQ(st.log.AppendContact(), 3) << "over the piece of a record";
  // This store still counts 2 records, and its own count would put THEIRS at record 3, over MINE.
  // AppendContact must find the end from the file.
  SetCurrentBytes(second, RecordBytes("THEIRS"));
  EXPECT_EQ(second.AppendContact(), 4) << "after the other's record, not at its own count";
  EXPECT_EQ(st.LogBytes(), LogOf(2) + RecordBytes("MINE") + RecordBytes("THEIRS"));
  EXPECT_EQ(st.log.Follow(), LogStore::Change::kGrown);
  EXPECT_EQ(st.log.RecordCount(), 4);
}

TEST(LogLock, TheEarlierVersionsHoldersAndThisVersionKeepEachOtherOut) {
  using As = EarlierVersionHold::As;
  for (const auto& [as, failure] : {std::pair{As::kLogbook, Failure::LogInUse},
                                    std::pair{As::kImport, Failure::LogInUseByEarlierImport}}) {
    SCOPED_TRACE(as == As::kLogbook ? "an earlier logbook" : "an earlier import");
    TempDir dir;
    const std::string path = (dir / "record.dat").string();
    WriteFileBytes(path, LogOf(1));
    {
      // Started first, the earlier program keeps this one out, in another process too.
      EarlierVersionHold earlier(path, as);
      ASSERT_TRUE(earlier.held());
      LogStore log;
      EXPECT_EQ(FailureOf([&] { log.OpenLog(path); }), failure);
      EXPECT_FALSE(log.IsOpen());
      ChildOutcome child = InChildProcess(dir.path(), false, [&] {
        LogStore other;
        // The child hands back text, so the failure is turned into words and compared with the
        // words for the expected one.
        return Said(FailureOf([&] { other.OpenLog(path); }));
      });
      ASSERT_EQ(child.how, ChildOutcome::kRan) << child.text;
      EXPECT_EQ(child.text, Said(failure));
    }
    // Started second, it is kept out.
    LogStore log;
    // The earlier hold ended with the block above, so the log opens here and it is the earlier
    // program's turn to be refused.
    log.OpenLog(path);
    EarlierVersionHold earlier(path, as);
    EXPECT_FALSE(earlier.held());
    EXPECT_EQ(ReadFileBytes(path), LogOf(1));
  }
}

TEST(LogLock, ClosingReleasesTheLog) {
  TestStation st(LogOf(1));
  st.log.CloseLog();
  st.log.CloseLog();
  EXPECT_FALSE(st.log.IsOpen());
  {
    LogStore next;
    next.OpenLog(st.log_path.string());
    EXPECT_EQ(next.RecordCount(), 1);
  }  // the destructor closes
  LogStore last;
  last.OpenLog(st.log_path.string());
  EXPECT_TRUE(last.IsOpen());
}

TEST(LogFollow, ALogGrownShortenedOrReplacedByAnotherProgramIsFollowed) {
  // Grown in place (a backup copied back, >>): counted, and the next contact goes after it.
  TestStation st(LogOf(2));
  WriteFileBytes(st.log_path, LogOf(4));
  EXPECT_EQ(st.log.Follow(), LogStore::Change::kGrown);
  EXPECT_EQ(st.log.RecordCount(), 4);
  EXPECT_EQ(st.log.TakeNotice(), LogStore::Change::kSame) << "growing is not told";

  // Shortened: counted, told once, and the next contact is record 2, with no empty records.
  WriteFileBytes(st.log_path, LogOf(1));
  EXPECT_EQ(st.log.Follow(), LogStore::Change::kShrunk);
  EXPECT_EQ(st.log.RecordCount(), 1);
  EXPECT_EQ(st.log.TakeNotice(), LogStore::Change::kShrunk);
  EXPECT_EQ(st.log.TakeNotice(), LogStore::Change::kSame);
  SetCurrentBytes(st.log, RecordBytes("AFTER"));
  EXPECT_EQ(st.log.AppendContact(), 2);
  EXPECT_EQ(st.LogBytes(), LogOf(1) + RecordBytes("AFTER"));

  // Replaced (a rename over it, as sed -i does): the new file is opened before anything more is
  // written, and the old one is never written again.
  const fs::path old_name = st.dir / "old.dat";
  // The rename below takes the path away from the old file. This second name keeps it within
  // reach, to prove that no byte of the contact went there.
  fs::create_hard_link(st.log_path, old_name);
  const std::string old_bytes = ReadFileBytes(old_name);
  WriteFileBytes(st.dir / "new.dat", LogOf(3));
  fs::rename(st.dir / "new.dat", st.log_path);
  SetCurrentBytes(st.log, RecordBytes("NEWFILE"));
  // Nothing calls Follow between the rename and this append, so AppendContact must itself see that
  // the path leads to another file. With 3 records in it, the contact is number 4.
  EXPECT_EQ(st.log.AppendContact(), 4) << "the contact goes to the new file";
  EXPECT_EQ(st.log.TakeNotice(), LogStore::Change::kReplaced);
  EXPECT_EQ(st.LogBytes(), LogOf(3) + RecordBytes("NEWFILE"));
  EXPECT_EQ(ReadFileBytes(old_name), old_bytes);

  // Replaced again while the menu waits: its next look opens the new one.
  WriteFileBytes(st.dir / "new.dat", LogOf(6));
  fs::rename(st.dir / "new.dat", st.log_path);
  // The new file is longer than the last, 6 records against 4, yet the answer is kReplaced: which
  // file it is comes before its length.
  EXPECT_EQ(st.log.Follow(), LogStore::Change::kReplaced);
  EXPECT_EQ(st.log.RecordCount(), 6);
  // A second logbook started now opens the same file as this one.
  LogStore second;
  second.OpenLog(st.log_path.string());
  SetCurrentBytes(second, RecordBytes("SECOND"));
  EXPECT_EQ(second.AppendContact(), 7);
  EXPECT_EQ(st.log.Follow(), LogStore::Change::kGrown);
  EXPECT_EQ(st.log.RecordCount(), 7);
}

}  // namespace
}  // namespace duv::testing
