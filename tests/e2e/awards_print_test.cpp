// duvlog-awards --print against a print service of the test's own: the page goes to the default
// queue as one PDF job, and a queue that cannot print it is reported, never passed off as printed.
#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "listing_print_server.h"
#include "print_service_relay.h"
#include "print_simulator.h"
#include "support/local_sockets.h"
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
  int Print(std::string& output) const { return Print(server->ClientEnvironment(), output); }
  int Print(const std::map<std::string, std::string>& env, std::string& output) const {
    return RunCommand(
        {"sh", "-c", "cd \"$0\" && exec \"$1\" --print", dir.path().string(), DUVLOG_AWARDS_BINARY}, env,
        output, std::chrono::seconds(30));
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
  // A second job would be a duplicate; the short wait gives it time to turn up.
  EXPECT_FALSE(server->WaitForJob(2, std::chrono::milliseconds(300)));
}

// A queue that makes pages takes the page as the PDF it is, not as text to be set in lines.
TEST_F(AwardsPrintTest, ADriverlessPrinterGetsThePageAsDrawn) {
  std::unique_ptr<PrintSimulator> printer;
  try {
    printer =
        std::make_unique<PrintSimulator>(std::vector<std::string>{"application/pdf", "image/pwg-raster"});
  } catch (const PrintServerError& e) {
    FAIL() << "cannot run the printer simulator: " << e.what();
  }
  server->AddDriverlessQueue("office", printer->uri());
  std::string output;
  EXPECT_EQ(Print(output), 0) << output;
  const std::optional<std::filesystem::path> pdf =
      printer->WaitForDocument(1, ".pdf", std::chrono::seconds(30));
  ASSERT_TRUE(pdf) << server->ErrorLogTail() << printer->Log();
  std::string text;
  ASSERT_EQ(RunCommand({"pdftotext", pdf->string(), "-"}, {}, text), 0) << text;
  for (const char* shown :
       {"duvlog", "record.dat", "DXCC ENTITIES", "GRID SQUARES", "worked only 0", "confirmed 1", "FN"})
    EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
}

// Each with the failure's words and then, in brackets, the service or the queue and what it said.
TEST_F(AwardsPrintTest, AQueueThatCannotPrintItIsReportedAndNothingIsPrinted) {
  const struct {
    std::vector<std::vector<std::string>> admin;
    bool make_queue;
    std::string message;
  } cases[] = {
      {{},
       false,
       "duvlog-awards: the page was not printed: Device unavailable (the print service at " +
           server->socket().string() + " gives no default print queue: "},
      {{{"cupsdisable", "capture"}},
       true,
       "duvlog-awards: the page was not printed: Device timeout (print queue capture cannot print now "
       "(paused))\n"},
      {{{"cupsenable", "capture"}, {"cupsreject", "capture"}},
       true,
       "duvlog-awards: the page was not printed: Device unavailable (print queue capture cannot print now "
       "(none, "
       "refusing jobs))\n"},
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

// A printer that is off (nothing answers at its address) keeps the job waiting: the page is not
// called printed, and the run ends with status 1 saying what the queue said of it.
TEST_F(AwardsPrintTest, APrinterThatIsOffIsToldAndTheRunFails) {
  server->AddForwardingQueue("off", "ipp://127.0.0.1:9/ipp/print");
  std::string output;
  EXPECT_EQ(Print(output), 1) << output;
  EXPECT_NE(output.find("duvlog-awards: the page is not printed: "), std::string::npos) << output;
}

// A service reached by host and port that takes the job and then stops answering at the hand-over
// of the page: the job is cancelled on a connection of its own at the deadline, and the run ends with
// status 1 naming the service by its address and saying what became of the job. A service that
// answers nothing more at all cannot cancel it, and the run says the job may still print.
TEST_F(AwardsPrintTest, AJobAbandonedAtTheHandOverIsCancelledOnAFreshConnectionAndTheRunSaysSo) {
  using Steady = std::chrono::steady_clock;
  const struct {
    const char* what;
    bool whole_service;  // the service freezes to the end, not only the hand-over's connection
    const char* after_address;
  } cases[] = {
      {"the hand-over's connection stops answering", false,
       " did not answer within 5 s; print queue office, job 1 was cancelled)\n"},
      {"the service freezes to the end", true,
       " did not answer within 5 s; print queue office, job 1 could not be cancelled (the service did not "
       "answer within 2 s) and may still print)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server.reset();
    try {
      server = std::make_unique<PrintServer>();
    } catch (const PrintServerError& e) {
      FAIL() << "cannot run a print service for the test: " << e.what();
    }
    // A printer that is off: nothing the service is given prints behind the test's back.
    const int printer_port = testing::FreeLoopbackPort();
    ASSERT_NE(printer_port, 0);
    server->AddForwardingQueue("office", "ipp://127.0.0.1:" + std::to_string(printer_port) + "/ipp/print");
    PrintServiceRelay relay(server->socket(), [&] {
      if (!c.whole_service) return true;
      server->Freeze();
      return false;
    });
    std::map<std::string, std::string> env = server->ClientEnvironment();
    env["CUPS_SERVER"] = relay.address();
    std::string output;
    const Steady::time_point started = Steady::now();
    const int status = Print(env, output);
    const auto took = Steady::now() - started;
    server->Thaw();
    ASSERT_TRUE(relay.handed_over()) << output;
    EXPECT_EQ(status, 1) << output;
    EXPECT_LT(took, std::chrono::seconds(15)) << output;
    EXPECT_NE(output.find("duvlog-awards: the page was not printed: Device timeout (the print service at " +
                          relay.address() + c.after_address),
              std::string::npos)
        << output;
    // What the run says holds: the job is cancelled, or is still there when it says it may print.
    const std::optional<int> state = server->JobState(1);
    ASSERT_TRUE(state) << server->JobLog(1);
    if (c.whole_service) {
      EXPECT_LT(*state, 7) << server->JobLog(1);
    } else {
      EXPECT_EQ(*state, 7) << server->JobLog(1);
    }
    std::printf("figure: awards, %s, the run: %lld ms\n", c.what,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
  }
}

}  // namespace
}  // namespace duv::e2e
