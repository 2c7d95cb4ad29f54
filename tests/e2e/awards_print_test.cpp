// duvlog-awards --print against a print service of the test's own: the page goes to the default
// queue as one PDF job, and a queue that cannot print it is reported, never passed off as printed.
#include <gtest/gtest.h>

#include "listing_print_server.h"
#include "support/scratch_dir.h"
#include "support/test_station.h"

namespace duv::e2e {
namespace {

struct AwardsPrintTest : ::testing::Test {
  void SetUp() override {
    try {
      server = std::make_unique<PrintServer>();
    } catch (const PrintServerError& e) {
      FAIL() << "cannot run a print service for the test: " << e.what();
    }
    WriteFileBytes(dir / "record.dat",
                   testing::RecordBytes("W1AW", "FN31", "03-05-1994", "12:00:00", "50.1", "CW", "Y"));
  }
  int Print(std::string& output) const {
    return RunCommand(
        {"sh", "-c", "cd \"$0\" && exec \"$1\" --print", dir.path().string(), DUVLOG_AWARDS_BINARY},
        server->ClientEnvironment(), output, std::chrono::seconds(30));
  }
  TempDir dir;
  std::unique_ptr<PrintServer> server;
};

TEST_F(AwardsPrintTest, ThePageGoesToTheDefaultQueueAsOnePdfJob) {
  server->AddCaptureQueue();
  std::string output;
  EXPECT_EQ(Print(output), 0) << output;
  const std::optional<std::string> job = server->WaitForJob(1);
  ASSERT_TRUE(job) << server->ErrorLogTail();
  EXPECT_TRUE(job->starts_with("%PDF-")) << job->substr(0, 40);
  EXPECT_NE(job->find("%%EOF"), std::string::npos);
  EXPECT_FALSE(server->WaitForJob(2, std::chrono::milliseconds(300)));
}

TEST_F(AwardsPrintTest, AQueueThatCannotPrintItIsReportedAndNothingIsPrinted) {
  const struct {
    std::vector<std::vector<std::string>> admin;
    bool make_queue;
    const char* message;
  } cases[] = {
      {{}, false, "duvlog-awards: the page was not printed: Device unavailable\n"},
      {{{"cupsdisable", "capture"}}, true, "duvlog-awards: the page was not printed: Device timeout\n"},
      {{{"cupsenable", "capture"}, {"cupsreject", "capture"}},
       true,
       "duvlog-awards: the page was not printed: Device unavailable\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    if (c.make_queue) server->AddCaptureQueue();
    for (const auto& argv : c.admin) server->Admin(argv);
    std::string output;
    EXPECT_EQ(Print(output), 1);
    EXPECT_NE(output.find(c.message), std::string::npos) << output;
  }
  EXPECT_TRUE(server->ReceivedJobs().empty());
}

}  // namespace
}  // namespace duv::e2e
