// The print-service printer device against a real print service of the test's own: the bytes go
// unchanged as one plain-text job per listing, and what the queue reports turns into the
// printer's messages.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "core/fatal_error.h"
#include "listing_print_server.h"
#include "print/cups_printer.h"
#include "support/failure_of.h"

namespace duv::e2e {
namespace {

using testing::FailureOf;

struct PrintQueueTest : ::testing::Test {
  void SetUp() override {
    try {
      server = std::make_unique<PrintServer>();
    } catch (const PrintServerError& e) {
      FAIL() << "cannot run a print service for the test: " << e.what();
    }
    // This service, and a home and client settings of the test's own: no default printer chosen
    // by the user running the tests, or by the machine, applies.
    environment = server->UseInThisProcess();
  }
  void TearDown() override {
    environment.clear();
    cupsSetServer(nullptr);
  }

  // Sets what the queue reports about its printer, as a backend or a driver would.
  void ReportReasons(const char* reasons) {
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1,
                                5000, nullptr);
    ASSERT_NE(http, nullptr);
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 "ipp://localhost/printers/capture");
    ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "printer-state-reasons", nullptr, reasons);
    ippDelete(cupsDoRequest(http, request, "/admin/"));
    EXPECT_EQ(cupsLastError(), IPP_STATUS_OK) << cupsLastErrorString();
    httpClose(http);
  }

  std::unique_ptr<PrintServer> server;
  std::vector<std::unique_ptr<testing::ScopedEnv>> environment;
};

TEST_F(PrintQueueTest, EachListingIsOneRawJobWithEveryByteUnchanged) {
  server->AddCaptureQueue();
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  CupsPrinter printer;
  printer.Open();
  printer.Write("CALL SIGN\r\n");
  printer.Write(all);
  printer.Write("\x0c\x1b@");  // form feed and a printer reset pass as they are
  printer.EndJob();
  printer.Write("second listing\r\n");
  printer.EndJob();
  printer.EndJob();  // nothing sent since: no job
  std::optional<std::string> first = server->WaitForJob(1), second = server->WaitForJob(2);
  ASSERT_TRUE(first) << server->ErrorLogTail();
  EXPECT_EQ(*first, "CALL SIGN\r\n" + all + "\x0c\x1b@");
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, "second listing\r\n");
  EXPECT_FALSE(server->WaitForJob(3, std::chrono::milliseconds(300)));
}

TEST_F(PrintQueueTest, WhatWasSentIsStillPrintedWhenTheProgramEnds) {
  server->AddCaptureQueue();
  {
    CupsPrinter printer;
    printer.Open();
    printer.Write("half a listing\r\n");
    printer.Close();
    printer.Close();
  }
  {
    CupsPrinter printer;
    printer.Open();
    printer.Write("cut short\r\n");
  }  // the program ends without closing the stream
  std::optional<std::string> closed = server->WaitForJob(1), destroyed = server->WaitForJob(2);
  ASSERT_TRUE(closed) << server->ErrorLogTail();
  EXPECT_EQ(*closed, "half a listing\r\n");
  ASSERT_TRUE(destroyed);
  EXPECT_EQ(*destroyed, "cut short\r\n");
}

TEST_F(PrintQueueTest, QueueConditionsGiveThePrinterMessages) {
  server->AddCaptureQueue();
  struct Case {
    std::vector<std::vector<std::string>> admin;
    const char* reasons;
    std::optional<Failure> failure;  // nothing: the queue can print
  };
  const Case cases[] = {
      {{{"cupsdisable", "capture"}}, nullptr, Failure::DeviceTimeout},
      {{{"cupsenable", "capture"}, {"cupsreject", "capture"}}, nullptr, Failure::DeviceUnavailable},
      {{{"cupsaccept", "capture"}}, "media-empty-error", Failure::OutOfPaper},
      {{}, "media-needed-warning", Failure::OutOfPaper},
      {{}, "offline-report", Failure::DeviceTimeout},
      {{}, "media-jam-error", Failure::DeviceFault},
      {{}, "none", std::nullopt},
  };
  for (const Case& c : cases) {
    for (const auto& command : c.admin) server->Admin(command);
    if (c.reasons) ReportReasons(c.reasons);
    CupsPrinter printer;
    EXPECT_EQ(FailureOf([&] { printer.Open(); }), c.failure) << (c.reasons ? c.reasons : c.admin.back()[0]);
  }
  EXPECT_TRUE(server->ReceivedJobs().empty());
}

TEST_F(PrintQueueTest, NoDefaultQueueIsDeviceUnavailable) {
  CupsPrinter none;
  EXPECT_EQ(FailureOf([&] { none.Open(); }), Failure::DeviceUnavailable);
  server->AddCaptureQueue(/*make_default=*/false);
  CupsPrinter not_chosen;
  EXPECT_EQ(FailureOf([&] { not_chosen.Open(); }), Failure::DeviceUnavailable);
}

TEST_F(PrintQueueTest, AJobRefusedAtTheEndIsDeviceUnavailable) {
  server->AddCaptureQueue();
  CupsPrinter printer;
  printer.Open();
  printer.Write("CALL SIGN\r\n");
  server->Admin({"cupsreject", "capture"});
  EXPECT_EQ(FailureOf([&] { printer.EndJob(); }), Failure::DeviceUnavailable);
  printer.Close();  // the refused bytes are not offered again
  server->Admin({"cupsaccept", "capture"});
  printer.Write("next listing\r\n");  // a new job checks the queue again
  printer.EndJob();
  std::optional<std::string> job = server->WaitForJob(1);
  ASSERT_TRUE(job) << server->ErrorLogTail();
  EXPECT_EQ(*job, "next listing\r\n");
}

TEST_F(PrintQueueTest, AQueueStoppedBetweenListingsIsSeenByTheNextOne) {
  server->AddCaptureQueue();
  CupsPrinter printer;
  printer.Open();
  printer.Write("first\r\n");
  printer.EndJob();
  ASSERT_TRUE(server->WaitForJob(1)) << server->ErrorLogTail();
  server->Admin({"cupsdisable", "capture"});
  EXPECT_EQ(FailureOf([&] { printer.Write("second\r\n"); }), Failure::DeviceTimeout);
}

}  // namespace
}  // namespace duv::e2e
