// The printer devices without a printer: the port's status bits and the print service's queue
// reports as tables, the port adapter on stand-in files, the service adapter with no service.
#include <cups/cups.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/lp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "core/fatal_error.h"
#include "print/cups_printer.h"
#include "print/lp_printer.h"
#include "support/failure_of.h"
#include "support/scoped_env.h"
#include "support/test_station.h"

namespace duv {
namespace {

using testing::FailureOf;
using testing::ReadFileBytes;
using testing::TempDir;

// Fault and busy are two separate answers from one status byte: a busy printer alone is no fault,
// and the last row is both faulty and busy. Where several bits are wrong, lack of paper decides.
TEST(ParallelStatus, BitsGiveTheMessages) {
  // Ready: not busy (inverted busy bit set), selected, no error (active low), paper present.
  const int ready = LP_PBUSY | LP_PSELECD | LP_PERRORP;
  struct Case {
    int status;
    // Empty when the status shows no failure.
    std::optional<Failure> fault;
    bool busy;
  };
  const Case cases[] = {
      {ready, std::nullopt, false},
      {ready & ~LP_PBUSY, std::nullopt, true},
      {ready | LP_POUTPA, Failure::OutOfPaper, false},
      {(ready | LP_POUTPA) & ~LP_PERRORP & ~LP_PSELECD, Failure::OutOfPaper, false},  // paper first
      {ready & ~LP_PSELECD, Failure::DeviceTimeout, false},
      {ready & ~LP_PERRORP, Failure::DeviceFault, false},
      {ready & ~LP_PERRORP & ~LP_PBUSY, Failure::DeviceFault, true},
  };
  for (const Case& c : cases) {
    // The status is printed in hex so that the single bits can be read off a failure.
    EXPECT_EQ(ParallelStatusFault(c.status), c.fault) << std::hex << c.status;
    EXPECT_EQ(ParallelStatusBusy(c.status), c.busy) << std::hex << c.status;
  }
}

// A specific reason outranks the queue's state: state 5 alone gives DeviceTimeout, but with
// media-empty it gives OutOfPaper and with media-jam DeviceFault. The state in turn outranks a
// refusal of jobs, so a paused queue that accepts nothing is still DeviceTimeout.
TEST(QueueFault, ReportsGiveTheMessages) {
  struct Case {
    int state;
    // A comma-separated list. A keyword may carry -error, -warning or -report, or none of them:
    // media-empty gives OutOfPaper in each form listed here.
    const char* reasons;
    bool accepting;
    std::optional<Failure> fault;
  };
  // Reasons such as toner-low and media-low must not count as failures, although they resemble
  // media-empty and marker-supply-empty, which do.
  const Case cases[] = {
      {3, "none", true, std::nullopt},
      {4, "none", true, std::nullopt},
      {4, "connecting-to-device", true, std::nullopt},
      {3, "cups-waiting-for-job-completed,toner-low-warning", true, std::nullopt},
      {3, "media-empty-error", true, Failure::OutOfPaper},
      {3, "media-needed-warning", true, Failure::OutOfPaper},
      {3, "media-empty", true, Failure::OutOfPaper},
      {5, "paused,media-empty-report", true, Failure::OutOfPaper},
      {5, "paused", true, Failure::DeviceTimeout},
      {5, "none", true, Failure::DeviceTimeout},
      {3, "offline-report", true, Failure::DeviceTimeout},
      {3, "timed-out-error", true, Failure::DeviceTimeout},
      {3, "media-jam-error", true, Failure::DeviceFault},
      {3, "cover-open", true, Failure::DeviceFault},
      {4, "marker-supply-empty-error,connecting-to-device", true, Failure::DeviceFault},
      {5, "paused,media-jam-error", true, Failure::DeviceFault},
      {3, "media-low-report", true, std::nullopt},
      {3, "none", false, Failure::DeviceUnavailable},
      {5, "paused", false, Failure::DeviceTimeout},
  };
  for (const Case& c : cases)
    EXPECT_EQ(QueueFault({c.state, c.reasons, c.accepting}), c.fault) << c.state << " " << c.reasons;
}

// A followed job: the job's state and reasons beside what its queue reports, as the service gives
// them for the printers it drives.
TEST(JobFault, JobAndQueueReportsGiveTheMessages) {
  // The queue for rows where the job's own report should decide: it has no reasons and accepts
  // jobs, so it adds no failure.
  const QueueReport idle{3, "none", true};
  struct Case {
    int job_state;
    const char* job_reasons;
    QueueReport queue;
    std::optional<Failure> fault;
  };
  // The same queue reason can weigh differently with the job's state: media-jam-report is no
  // failure beside job state 5 on a queue in state 4, but DeviceFault beside job state 7 on a
  // queue in state 3. For jobs in states 6, 7 and 8, DeviceIoError is the answer when neither
  // report names a known cause, as in the last row, where both are empty. A refusing queue matters
  // to a waiting job, not to one that has already ended.
  const Case cases[] = {
      // Printed, or still on its way: no failure, whatever the queue says now.
      {9, "job-completed-successfully", idle, std::nullopt},
      {9, "processing-to-stop-point", {5, "paused", false}, std::nullopt},
      {3, "job-incoming", idle, std::nullopt},
      {3, "job-queued", {4, "cups-waiting-for-job-completed", true}, std::nullopt},
      {4, "job-hold-until-specified", idle, std::nullopt},
      {5, "job-printing", {4, "connecting-to-device", true}, std::nullopt},
      {5, "job-printing", {4, "media-jam-report", true}, std::nullopt},
      {5, "job-printing", {4, "toner-low-warning", true}, std::nullopt},
      // Waiting, but the queue will not print it.
      {3, "job-queued", {5, "paused", true}, Failure::DeviceTimeout},
      {3, "job-queued", {5, "none", true}, Failure::DeviceTimeout},
      {3, "job-queued", {3, "none", false}, Failure::DeviceUnavailable},
      {5, "job-printing", {4, "media-empty-error", true}, Failure::OutOfPaper},
      {5, "job-printing", {4, "media-needed-warning", true}, Failure::OutOfPaper},
      {5,
       "job-printing",
       {4, "cups-waiting-for-job-completed,media-jam-warning", true},
       Failure::DeviceFault},
      {5, "job-printing", {4, "cover-open-warning", true}, Failure::DeviceFault},
      {5, "job-printing", {4, "offline-report", true}, Failure::DeviceTimeout},
      {5, "job-printing", {4, "cover-open-error", true}, Failure::DeviceFault},
      {4, "job-hold-until-specified", {5, "paused,media-jam-error", true}, Failure::DeviceFault},
      // Stopped, cancelled or aborted: the reason the service gives.
      {7, "processing-to-stop-point", {3, "media-empty-report", true}, Failure::OutOfPaper},
      {7, "job-canceled-at-device", {3, "media-needed", true}, Failure::OutOfPaper},
      {8, "aborted-by-system", {5, "paused,media-empty-error", true}, Failure::OutOfPaper},
      {6, "printer-stopped", {5, "paused", true}, Failure::DeviceTimeout},
      {6, "job-printing", {5, "none", true}, Failure::DeviceTimeout},
      {8, "aborted-by-system", {3, "timed-out-error", true}, Failure::DeviceTimeout},
      {8, "aborted-by-system", {3, "shutdown", true}, Failure::DeviceTimeout},
      {8, "document-format-error", idle, Failure::DeviceFault},
      {8, "unsupported-document-format", idle, Failure::DeviceFault},
      {7, "document-unprintable-error", idle, Failure::DeviceFault},
      {8, "compression-error", idle, Failure::DeviceFault},
      {7, "job-canceled-at-device", {3, "media-jam-error", true}, Failure::DeviceFault},
      {7, "processing-to-stop-point", {3, "media-jam-report", true}, Failure::DeviceFault},
      {7, "processing-to-stop-point", {3, "cover-open-warning", true}, Failure::DeviceFault},
      {8, "aborted-by-system", {3, "door-open", true}, Failure::DeviceFault},
      {8, "aborted-by-system", {3, "marker-supply-empty-error,offline-report", true}, Failure::DeviceFault},
      {7, "job-canceled-by-user", idle, Failure::DeviceIoError},
      {7, "processing-to-stop-point", idle, Failure::DeviceIoError},
      {8, "aborted-by-system", {3, "media-low-report,toner-low-warning", true}, Failure::DeviceIoError},
      {8, "document-access-error", idle, Failure::DeviceIoError},
      {6, "job-completed-with-errors", {3, "none", false}, Failure::DeviceIoError},
      {8, "", {3, "", true}, Failure::DeviceIoError},
  };
  // The message spells out both reports, because the rows have no names to tell them apart.
  for (const Case& c : cases)
    EXPECT_EQ(JobFault({c.job_state, c.job_reasons}, c.queue), c.fault)
        << "job " << c.job_state << " " << c.job_reasons << " / queue " << c.queue.state << " "
        << c.queue.reasons << (c.queue.accepting_jobs ? "" : " refusing");
}

// A plain file stands in for the port, so its contents afterwards are exactly the bytes the
// printer would have been sent.
TEST(LpPrinter, WritesEveryByteUnchanged) {
  TempDir dir;
  const auto port = dir / "lp";
  // The file has to exist beforehand, since opening a missing port is a failure, as the next test
  // shows.
  testing::WriteFileBytes(port, "");
  std::string all;
  // All 256 values, zero and the control characters included, so any text translation or stop at a
  // zero byte would show. The counter is an int because an unsigned char could never reach 256.
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  {
    LpPrinter printer(port.string());
    printer.Open();
    printer.Write("CALL SIGN\r\n");
    printer.Write(all);
    printer.EndJob();
    printer.Close();
  }
  // 11 bytes of text and 256 of data, 267 in all: EndJob and Close must add nothing of their own,
  // such as a form feed.
  EXPECT_EQ(ReadFileBytes(port), "CALL SIGN\r\n" + all);
}

TEST(LpPrinter, NoPortIsDeviceUnavailable) {
  TempDir dir;
  LpPrinter missing((dir / "lp0").string());
  EXPECT_EQ(FailureOf([&] { missing.Open(); }), Failure::DeviceUnavailable);
  // Writing after the failed open reports the same failure.
  EXPECT_EQ(FailureOf([&] { missing.Write("x"); }), Failure::DeviceUnavailable);

  // A port nobody is listening on refuses the open.
  const auto fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  LpPrinter deaf(fifo.string());
  // A non-blocking open of a FIFO for writing fails at once when no reader has it open; a blocking
  // open would hang the test here.
  EXPECT_EQ(FailureOf([&] { deaf.Open(); }), Failure::DeviceUnavailable);
}

TEST(LpPrinter, APrinterThatTakesNoBytesTimesOut) {
  TempDir dir;
  const auto fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // O_NONBLOCK lets this open return although there is no writer yet. With a reader present, the
  // printer's own open below can succeed.
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // holds the line, never reads
  ASSERT_GE(reader, 0);
  LpPrinter stuck(fifo.string(), std::chrono::milliseconds(300));
  stuck.Open();
  // A steady clock, so a change of the system time cannot distort the measured wait.
  const auto start = std::chrono::steady_clock::now();
  // 1 MiB is more than a pipe holds by default on Linux, so the write fills it and then stalls,
  // since nothing is ever taken out.
  EXPECT_EQ(FailureOf([&] { stuck.Write(std::string(1 << 20, 'x')); }), Failure::DeviceTimeout);
  const auto waited = std::chrono::steady_clock::now() - start;
  // The lower bound shows that the printer was given its full 300 ms. The upper bound is wide
  // enough for a slow machine, yet still shows that the wait ends.
  EXPECT_GE(waited, std::chrono::milliseconds(300));
  EXPECT_LT(waited, std::chrono::seconds(3));
  ::close(reader);
}

TEST(CupsPrinter, NoPrintServiceIsDeviceUnavailable) {
  TempDir dir;
  // A home of its own: no printer chosen by the user running the tests applies.
  const testing::ScopedEnv home("HOME", dir.path().c_str());
  // A value that begins with a slash is taken by CUPS as the path of a local socket. Nothing
  // exists at this one, so no connection can be made, even on a machine with a running print
  // service. It must be set before the library is told to look again.
  const testing::ScopedEnv server("CUPS_SERVER", (dir / "no-such.sock").c_str());
  cupsSetServer(nullptr);  // the library keeps the server it first found; look again
  CupsPrinter printer;
  EXPECT_EQ(FailureOf([&] { printer.Open(); }), Failure::DeviceUnavailable);
  // As with the parallel port, a write without a successful open fails in the same way as the open
  // did.
  EXPECT_EQ(FailureOf([&] { printer.Write("x"); }), Failure::DeviceUnavailable);
  printer.Close();  // nothing to submit, nothing thrown
}

}  // namespace
}  // namespace duv
