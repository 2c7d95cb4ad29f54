// duvlog-adif confirm killed outright while it writes its marks: every record is whole, each mark
// is the old one or the new, and running confirm again finishes the job.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "logbook_steps.h"
#include "support/subprocess.h"

namespace duv::e2e {
namespace {

constexpr long kContacts = 200'000;
constexpr long kEvery = 5;  // the contacts the report confirms

// The number in the tag is the value's length in bytes, so Adi("CALL", "K15") gives "<CALL:3>K15".
std::string Adi(const std::string& name, const std::string& value) {
  std::string field(1, '<');
  field.append(name).append(":").append(std::to_string(value.size())).append(">").append(value);
  return field;
}

// Holds for 0 to 99 only: 7 gives "07", but 100 would start with the character after '9'.
std::string Two(long n) {
  return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

// A log in UTC of contacts a minute apart, each callsign worked once, and a LoTW report
// confirming every fifth.
struct BigStation {
  BigStation() {
    std::string log, report = "LoTW report\n" + Adi("PROGRAMID", "LoTW") + "\n<eoh>\n";
    for (long i = 0; i < kContacts; ++i) {
      const std::string call = "K" + std::to_string(i);
      // Days wrap after 28 to stay inside January: contact 1500 falls on day 2 at 01:00. Dates and
      // times repeat every 40,320 contacts, so it is the callsign that keeps contacts distinct.
      const long day = 1 + i / 1440 % 28, hour = i / 60 % 24, minute = i % 60;
      log += ContactRecord(call, "FN31", "01-" + Two(day) + "-2023", Two(hour) + ":" + Two(minute) + ":00",
                           "14.074", "FT8", "");
      // Contact 0 passes too, so the first record of the log is among those the report confirms;
      // KillWhileItWrites relies on that.
      if (i % kEvery != 0) continue;
      report += Adi("CALL", call) + Adi("BAND", "20M") + Adi("MODE", "FT8") +
                Adi("QSO_DATE", "202301" + Two(day)) + Adi("TIME_ON", Two(hour) + Two(minute) + "00") +
                Adi("QSL_RCVD", "Y") + "<eor>\n";
    }
    folder.WriteLog(log);
    original = log;
    WriteFileBytes(folder.dir.path() / "lotwreport.adi", report + "<APP_LoTW_EOF>\n");
  }

  testing::Finished Confirm() const {
    return testing::Run({DUVLOG_ADIF_BINARY, "confirm", "lotwreport.adi", "--zone", "utc"},
                        {.cwd = folder.dir.path(), .limit = std::chrono::seconds(60)});
  }

  // Starts confirm and kills it as soon as its first mark is in the file.
  void KillWhileItWrites() const {
    // The exec makes the program take over the shell's process, so the pid killed below is the one
    // writing the log.
    const pid_t pid =
        testing::Spawn({"/bin/sh", "-c",
                        "cd '" + folder.dir.path().string() +
                            "' && exec '" DUVLOG_ADIF_BINARY "' confirm lotwreport.adi --zone utc"});
    ASSERT_GT(pid, 0);
    const int fd = ::open(folder.LogPath().c_str(), O_RDONLY);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    char mark = ' ';
    // Polls the last byte of the first record, its mark. The loop also ends at the deadline or
    // when the program exits, so a run that sets no mark cannot hang the test.
    while (mark == ' ' && std::chrono::steady_clock::now() < deadline && !testing::HasEnded(pid))
      ASSERT_EQ(::pread(fd, &mark, 1, kRecordBytes - 1), 1);
    ::close(fd);
    ::kill(pid, SIGKILL);
    testing::Reap(pid, deadline);
  }

  LogFolder folder;
  std::string original;
};

TEST(ConfirmTool, KilledWhileWritingItLeavesWholeRecordsAndARunAgainFinishes) {
  BigStation st;
  st.KillWhileItWrites();
  const std::string killed = st.folder.LogBytes();
  // Equal sizes come first, because the loop below indexes every record by its offset.
  ASSERT_EQ(killed.size(), st.original.size());
  long set = 0;
  for (long i = 0; i < kContacts; ++i) {
    const std::size_t at = static_cast<std::size_t>(i) * kRecordBytes;
    ASSERT_EQ(killed.compare(at, kRecordBytes - 1, st.original, at, kRecordBytes - 1), 0)
        << "record " << i + 1;
    const char mark = killed[at + kRecordBytes - 1];
    ASSERT_TRUE(mark == ' ' || (mark == 'L' && i % kEvery == 0))
        << "record " << i + 1 << ": '" << mark << "'";
    set += mark == 'L';
  }
  // Shows that the kill came after writing had begun; otherwise the second run would have nothing
  // to resume.
  EXPECT_GT(set, 0);
  RecordProperty("marks_set_before_the_kill", std::to_string(set));

  const testing::Finished again = st.Confirm();
  EXPECT_EQ(again.status, 0) << again.err;
  // The two counts must add up to 40,000: with 1,000 marks set before the kill, this run reports
  // 39,000 set and 1,000 already set.
  EXPECT_NE(again.out.find("Marks set: " + std::to_string(kContacts / kEvery - set) +
                           ", already set: " + std::to_string(set) + ", upgraded: 0;"),
            std::string::npos)
      << again.out;
  std::string done = st.original;
  // The mark ends its record, so it sits one byte before record i + 1 begins.
  for (long i = 0; i < kContacts; i += kEvery) done[static_cast<std::size_t>(i + 1) * kRecordBytes - 1] = 'L';
  // Compared inside EXPECT_TRUE so that a failure does not print two logs of 200,000 records.
  EXPECT_TRUE(st.folder.LogBytes() == done) << "the log differs from one confirmed in a single run";
  const testing::Finished third = st.Confirm();
  EXPECT_NE(third.out.find("The log is unchanged."), std::string::npos) << third.out;
}

}  // namespace
}  // namespace duv::e2e
