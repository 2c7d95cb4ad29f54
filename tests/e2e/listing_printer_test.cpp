// Printing the whole log through the real program onto a real print service: main menu "4", "P",
// the pages confirmed, "C". A raw queue's backend keeps the bytes it was given; a driverless
// queue leads to a printer simulator that keeps the documents it was given.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/cp437.h"
#include "listing_print_server.h"
#include "logbook_steps.h"
#include "print_service_relay.h"
#include "print_simulator.h"
#include "support/local_sockets.h"
#include "tmux_session.h"

namespace duv::e2e {
namespace {

std::string Fit(const std::string& text, std::size_t width) {
  std::string out = text.substr(0, width);
  out.resize(width, ' ');
  return out;
}

struct Contact {
  std::string call, grid, date, time, mhz, mode, cfm;
};

// Contact i (from 1): every field tells its number, so a line out of place shows.
Contact Nth(int i) {
  std::string n3 = std::to_string(1000 + i).substr(1), n2 = n3.substr(1);
  const char* modes[] = {"SSB", "CW", "FT8", "RTTY"};
  return {"K" + n3 + "AB", "FN" + n2,    "03-" + n2 + "-1994", "12:34:" + n2,
          "14.0" + n3,     modes[i % 4], i % 2 ? "Y" : "N"};
}

// A contact's row on the screen while printing: each field at its column, no time.
std::string PrintingRow(const Contact& c) {
  std::string row(80, ' ');
  auto put = [&](int column, const std::string& text, std::size_t width) {
    row.replace(column - 1, width, Fit(text, width));
  };
  put(3, c.call, 10);
  put(20, c.grid, 5);
  put(27, c.date, 10);
  put(53, c.mhz, 7);
  put(63, c.mode, 4);
  put(70, c.cfm, 1);
  return row;
}

// The contacts on paper, pages of 21 each under the heading and the rule, built from the column
// layout.
std::string PaperOf(const std::vector<Contact>& contacts) {
  const std::string heading =
      "CALL SIGN     GRID         CFM             DATE         MHZ          MODE\r\n" + std::string(78, '=') +
      "\r\n";
  std::string paper = heading;
  for (std::size_t i = 1; i <= contacts.size(); ++i) {
    const Contact& c = contacts[i - 1];
    paper += Fit(c.call, 10) + std::string(4, ' ') + Fit(c.grid, 5) + std::string(9, ' ') + c.cfm +
             std::string(13, ' ') + Fit(c.date, 10) + std::string(4, ' ') + Fit(c.mhz, 7) +
             std::string(7, ' ') + Fit(c.mode, 4) + "\r\n";
    if (i % 21 == 0 && i < contacts.size()) paper += heading;
  }
  return paper;
}

std::vector<Contact> FirstContacts(int count) {
  std::vector<Contact> contacts;
  for (int i = 1; i <= count; ++i) contacts.push_back(Nth(i));
  return contacts;
}

// Contacts 1 to `count` on paper.
std::string PaperOf(int count) { return PaperOf(FirstContacts(count)); }

std::string LogOf(const std::vector<Contact>& contacts) {
  std::string bytes;
  for (const Contact& c : contacts)
    bytes += Fit(c.call, 10) + Fit(c.grid, 5) + Fit(c.date, 10) + Fit(c.time, 8) + Fit(c.mhz, 7) +
             Fit(c.mode, 4) + Fit(c.cfm, 1);
  return bytes;
}

std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(bytes.substr(start, end - start));
  if (start < bytes.size()) lines.push_back(bytes.substr(start) + "<no CR LF>");
  return lines;
}

// With a parallel port the program prints there, out of the test's reach.
bool MachineHasParallelPort() {
  struct stat port {};
  return ::stat("/dev/lp0", &port) == 0;
}

#define REQUIRE_NO_PARALLEL_PORT()                                                            \
  if (MachineHasParallelPort())                                                               \
  GTEST_SKIP() << "this machine has /dev/lp0, where the program prints instead of the print " \
                  "service; run these tests where it has none"

// Starts the private print service or fails the test saying why.
#define START_PRINT_SERVER(server)                                     \
  std::unique_ptr<PrintServer> server;                                 \
  try {                                                                \
    server = std::make_unique<PrintServer>();                          \
  } catch (const PrintServerError& e) {                                \
    FAIL() << "cannot run a print service for the test: " << e.what(); \
  }

// Starts a printer simulator or fails the test saying why.
#define START_PRINTER(printer, ...)                              \
  std::unique_ptr<PrintSimulator> printer;                       \
  try {                                                          \
    printer = std::make_unique<PrintSimulator>(__VA_ARGS__);     \
  } catch (const PrintServerError& e) {                          \
    FAIL() << "cannot run a printer for the test: " << e.what(); \
  }

using Steady = std::chrono::steady_clock;
constexpr int kJobCompleted = 9;
const std::vector<std::string> kPageFormatsOnly = {"application/pdf", "image/pwg-raster"};

// One figure of the run, for the notes: `ctest -V -R ListingOnPaper | grep figure`.
void Figure(const std::string& what, Steady::duration taken) {
  std::printf("figure: %s: %lld ms\n", what.c_str(),
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(taken).count()));
}

// The pages of a PDF as the poppler renderer draws them, one grey image each.
std::vector<std::string> RenderedPages(const std::filesystem::path& pdf) {
  TempDir out("duv-pages");
  std::string said;
  int status = RunCommand({"pdftoppm", "-r", "60", "-gray", pdf.string(), (out.path() / "page").string()}, {},
                          said, std::chrono::seconds(30));
  EXPECT_EQ(status, 0) << "pdftoppm: " << said;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(out.path())) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::vector<std::string> pages;
  for (const auto& file : files) pages.push_back(ReadFileBytes(file));
  return pages;
}

// Whether a grey image (PGM, 8 bits) has dark pixels: something is printed on it.
bool HasInk(const std::string& pgm) {
  // The header is three lines: P5, the size, the largest value.
  std::size_t at = 0;
  for (int line = 0; line < 3 && at != std::string::npos; ++line) at = pgm.find('\n', at) + 1;
  return std::any_of(pgm.begin() + static_cast<std::ptrdiff_t>(at), pgm.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 128; });
}

// The pane's rows as one line, so that a line the terminal wrapped reads whole.
std::string Unwrapped(std::string screen) {
  std::erase(screen, '\n');
  return screen;
}

struct Station : LogFolder {
  Station(std::map<std::string, std::string> env, int contacts)
      : Station(std::move(env), FirstContacts(contacts)) {}
  Station(std::map<std::string, std::string> env, const std::vector<Contact>& contacts)
      : log(LogOf(contacts)) {
    WriteLog(log);
    tm = std::make_unique<TmuxSession>(std::vector<std::string>{DUVLOG_BINARY}, dir.path(), env);
  }

  std::string log;
  std::unique_ptr<TmuxSession> tm;
};

TEST(ListingOnPaper, FortyFiveContactsReachTheDefaultQueueAsOneRawJob) {
  REQUIRE_NO_PARALLEL_PORT();
  START_PRINT_SERVER(server);
  server->AddCaptureQueue();
  Station st(server->ClientEnvironment(), 45);
  TmuxSession& tm = *st.tm;

  PrintToTheFirstPageQuestion(tm, 45);
  if (HasFatalFailure()) return;
  // Each field shows where the screen listing has it, the time left out.
  EXPECT_EQ(tm.TextAt(3, 1, 80), PrintingRow(Nth(1))) << tm.Screen();
  EXPECT_EQ(tm.TextAt(23, 1, 80), PrintingRow(Nth(21)));
  EXPECT_EQ(tm.TextAt(1, 1, 80), std::string(80, ' '));
  tm.SendKeys("Y");
  tm.SendKey("Enter");
  ASSERT_TRUE(tm.WaitUntil([&](const std::string&) {
    return tm.TextAt(23, 3, 6) == "K042AB" && tm.TextAt(24, 1, 22) == "Print next page (Y/N)?";
  })) << tm.Screen();
  tm.SendKeys("Y");
  tm.SendKey("Enter");
  const auto last_yes = Steady::now();
  ASSERT_TRUE(tm.WaitForText("PRESS 'C' TO CONTINUE")) << tm.Screen();
  EXPECT_EQ(tm.TextAt(5, 3, 6), "K045AB") << tm.Screen();
  // The listing is handed over as soon as it ends, and printed while the screen waits for "C".
  ASSERT_TRUE(server->WaitForJobState(1, kJobCompleted)) << server->ErrorLogTail();
  Figure("raw queue, last Y to job completed", Steady::now() - last_yes);
  std::optional<std::string> job = server->WaitForJob(1);
  ASSERT_TRUE(job) << "no job reached the queue" << server->ErrorLogTail();
  tm.SendKeys("c");
  ASSERT_TRUE(tm.WaitForText("CHOOSE YOUR OPTIONS")) << tm.Screen();

  const std::string expected = PaperOf(45);
  std::vector<std::string> got = Lines(*job), want = Lines(expected);
  EXPECT_EQ(got.size(), 51u);
  for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i)
    EXPECT_EQ(got[i], want[i]) << "line " << i + 1;
  EXPECT_EQ(*job, expected);
  EXPECT_EQ(server->ReceivedJobs(), std::vector<int>{1});
  EXPECT_EQ(st.LogBytes(), st.log);
}

// The program ends at the first page question, by Ctrl+C or by a termination signal: the page
// already sent is still handed to the queue.
TEST(ListingOnPaper, WhatWasSentIsPrintedWhenTheProgramEndsMidListing) {
  REQUIRE_NO_PARALLEL_PORT();
  for (const char* ending : {"C-c", "SIGTERM"}) {
    SCOPED_TRACE(ending);
    START_PRINT_SERVER(server);
    server->AddCaptureQueue();
    Station st(server->ClientEnvironment(), 30);
    TmuxSession& tm = *st.tm;
    PrintToTheFirstPageQuestion(tm, 30);
    if (HasFatalFailure()) return;
    if (std::string(ending) == "C-c") {
      tm.SendKey("C-c");
      ASSERT_TRUE(tm.WaitForText("Hit any key to return to system")) << tm.Screen();
      // Keys pressed in the first moments of the notice are discarded: press until one is taken.
      for (int tries = 0; tries < 20 && !tm.WaitForExit(std::chrono::milliseconds(500)); ++tries)
        tm.SendKeys("x");
    } else {
      ASSERT_TRUE(tm.Kill(SIGTERM));
    }
    ASSERT_TRUE(tm.WaitForExit()) << tm.Screen();
    std::optional<std::string> job = server->WaitForJob(1);
    ASSERT_TRUE(job) << "the page sent was lost" << server->ErrorLogTail();
    EXPECT_EQ(*job, PaperOf(21));
    EXPECT_EQ(st.LogBytes(), st.log);
  }
}

TEST(ListingOnPaper, NoPrinterAtAllEndsWithDeviceUnavailable) {
  REQUIRE_NO_PARALLEL_PORT();
  TempDir nowhere;
  Station st({{"CUPS_SERVER", (nowhere.path() / "no-print-service.sock").string()},
              {"HOME", nowhere.path().string()}},
             3);
  TmuxSession& tm = *st.tm;
  OpenTheListingsChoice(tm, 3);
  if (HasFatalFailure()) return;
  tm.SendKeys("p");
  ASSERT_TRUE(tm.WaitForText("Device unavailable in module")) << tm.Screen();
  EXPECT_EQ(tm.Screen().find("K001AB"), std::string::npos) << "a contact was listed before the failure";
  EXPECT_EQ(PressUntilExit(tm, "Enter"), 1) << tm.Screen();
  // The report stays, and one plain line under it names the service that did not answer.
  const std::string after = tm.Screen();
  EXPECT_TRUE(ReportShown(after, "Device unavailable")) << after;
  EXPECT_NE(Unwrapped(after).find("duvlog: no print service answers at " +
                                  (nowhere.path() / "no-print-service.sock").string() + " "),
            std::string::npos)
      << after;
  EXPECT_EQ(st.LogBytes(), st.log);
}

TEST(ListingOnPaper, StoppedQueueEndsWithDeviceTimeout) {
  REQUIRE_NO_PARALLEL_PORT();
  START_PRINT_SERVER(server);
  server->AddCaptureQueue();
  server->Admin({"cupsdisable", "capture"});
  Station st(server->ClientEnvironment(), 2);
  TmuxSession& tm = *st.tm;
  OpenTheListingsChoice(tm, 2);
  if (HasFatalFailure()) return;
  tm.SendKeys("P");
  ASSERT_TRUE(tm.WaitForText("Device timeout in module")) << tm.Screen();
  EXPECT_TRUE(server->ReceivedJobs().empty());
  EXPECT_EQ(st.LogBytes(), st.log);
}

// Text handed to the queue "office" by hand as UTF-8, with the options that fit 80 columns between
// margins of 6.35 mm (18 pt) at 12 characters per inch: the page the printer received for it as
// its document `n`, or nothing in time.
std::optional<std::filesystem::path> PrintedByHand(const PrintServer& server, const PrintSimulator& printer,
                                                   const std::string& utf8_text, int n) {
  TempDir by_hand;
  WriteFileBytes(by_hand.path() / "listing.txt", utf8_text);
  std::string said;
  const int status = RunCommand({"lp", "-d", "office", "-o", "document-format=text/plain;charset=utf-8", "-o",
                                 "cpi=12", "-o", "page-left=18", "-o", "page-right=18", "-o", "page-top=18",
                                 "-o", "page-bottom=18", (by_hand.path() / "listing.txt").string()},
                                server.ClientEnvironment(), said);
  EXPECT_EQ(status, 0) << said;
  if (status != 0) return std::nullopt;
  return printer.WaitForDocument(n, ".pdf", std::chrono::seconds(30));
}

// From the main menu through a printed listing of `contacts` to its end: "4", "P", and "Y" at
// every page question. Returns the moment of the last key that made the listing go on.
Steady::time_point PrintToTheEnd(TmuxSession& tm, int contacts) {
  OpenTheListingsChoice(tm, contacts);
  tm.SendKeys("P");
  Steady::time_point last = Steady::now();
  for (int page = 1; page * 21 <= contacts; ++page) {
    const std::string last_call = "K" + std::to_string(1000 + page * 21).substr(1) + "AB";
    EXPECT_TRUE(tm.WaitUntil([&](const std::string&) {
      return tm.TextAt(23, 3, 6) == last_call && tm.TextAt(24, 1, 22) == "Print next page (Y/N)?";
    })) << tm.Screen();
    tm.SendKeys("Y");
    tm.SendKey("Enter");
    last = Steady::now();
  }
  return last;
}

TEST(ListingOnPaper, FortyFiveContactsOnADriverlessPrinterComeOutAsTheListingsPages) {
  REQUIRE_NO_PARALLEL_PORT();
  START_PRINT_SERVER(server);
  START_PRINTER(printer, kPageFormatsOnly);
  server->AddDriverlessQueue("office", printer->uri());
  Station st(server->ClientEnvironment(), 45);
  TmuxSession& tm = *st.tm;
  ASSERT_TRUE(tm.WaitForText("45  RECORD'S")) << tm.Screen();
  const auto last_yes = PrintToTheEnd(tm, 45);
  ASSERT_TRUE(tm.WaitForText("PRESS 'C' TO CONTINUE")) << tm.Screen();
  ASSERT_TRUE(server->WaitForJobState(1, kJobCompleted, std::chrono::seconds(30)))
      << server->ErrorLogTail() << printer->Log();
  Figure("driverless queue, last Y to job completed", Steady::now() - last_yes);
  EXPECT_EQ(server->JobState(1), kJobCompleted);
  std::optional<std::filesystem::path> listing = printer->WaitForDocument(1, ".pdf");
  ASSERT_TRUE(listing) << "the printer received no PDF" << server->ErrorLogTail() << printer->Log();
  EXPECT_TRUE(ReadFileBytes(*listing).starts_with("%PDF-"));

  // The listing's exact 51 lines, handed to the same queue by hand as plain text.
  std::optional<std::filesystem::path> reference = PrintedByHand(*server, *printer, PaperOf(45), 2);
  ASSERT_TRUE(reference) << server->ErrorLogTail() << printer->Log();

  std::vector<std::string> pages = RenderedPages(*listing), wanted = RenderedPages(*reference);
  ASSERT_FALSE(pages.empty());
  EXPECT_EQ(pages.size(), wanted.size());
  for (std::size_t i = 0; i < std::min(pages.size(), wanted.size()); ++i) {
    EXPECT_TRUE(HasInk(pages[i])) << "page " << i + 1 << " is blank";
    EXPECT_TRUE(pages[i] == wanted[i]) << "page " << i + 1 << " differs from the listing printed by hand";
  }

  tm.SendKeys("c");
  ASSERT_TRUE(tm.WaitUntil(MenuShown)) << tm.Screen();
  EXPECT_FALSE(printer->WaitForDocument(3, ".pdf", std::chrono::milliseconds(500)))
      << "going back to the menu printed something";
  EXPECT_EQ(st.LogBytes(), st.log);
}

// A stored contact may hold any byte; on a queue that makes pages each prints as the character the
// screen shows for it, and every contact after it still prints: the pages are those of the same
// text in UTF-8 printed by hand, with the options that fit 80 columns on A4.
TEST(ListingOnPaper, EveryByteOnADriverlessPrinterPrintsAsTheCharacterTheScreenShows) {
  REQUIRE_NO_PARALLEL_PORT();
  START_PRINT_SERVER(server);
  START_PRINTER(printer, kPageFormatsOnly);
  server->AddDriverlessQueue("office", printer->uri());
  // The bytes 80 to FF, ten to a callsign.
  std::vector<Contact> contacts;
  for (int first = 0x80; first <= 0xFF; first += 10) {
    Contact c = Nth(static_cast<int>(contacts.size()) + 1);
    c.call.clear();
    for (int b = first; b < first + 10 && b <= 0xFF; ++b) c.call += static_cast<char>(b);
    contacts.push_back(c);
  }
  Station st(server->ClientEnvironment(), contacts);
  TmuxSession& tm = *st.tm;
  ASSERT_TRUE(tm.WaitForText("13  RECORD'S")) << tm.Screen();
  PrintToTheEnd(tm, 13);
  ASSERT_TRUE(tm.WaitForText("PRESS 'C' TO CONTINUE")) << tm.Screen();
  ASSERT_TRUE(server->WaitForJobState(1, kJobCompleted, std::chrono::seconds(30)))
      << server->ErrorLogTail() << printer->Log();
  std::optional<std::filesystem::path> listing = printer->WaitForDocument(1, ".pdf");
  ASSERT_TRUE(listing) << "the printer received no PDF" << server->ErrorLogTail() << printer->Log();

  std::string utf8;
  for (const char c : PaperOf(contacts))
    utf8 += c == '\r' || c == '\n' ? std::string(1, c) : Cp437ToUtf8(static_cast<std::uint8_t>(c));
  std::optional<std::filesystem::path> reference = PrintedByHand(*server, *printer, utf8, 2);
  ASSERT_TRUE(reference) << server->ErrorLogTail() << printer->Log();
  std::vector<std::string> pages = RenderedPages(*listing), wanted = RenderedPages(*reference);
  ASSERT_FALSE(pages.empty());
  EXPECT_EQ(pages.size(), wanted.size());
  for (std::size_t i = 0; i < std::min(pages.size(), wanted.size()); ++i)
    EXPECT_TRUE(pages[i] == wanted[i]) << "page " << i + 1 << " differs from the listing printed by hand";

  // 80 columns at 12 characters per inch take 6.67 in of the 7.77 in between A4's margins of
  // 18 pt, where at the filter's own 10 the rule of 78 wraps.
  const std::pair<const char*, const char*> options[] = {
      {"cpi", "12"}, {"page-left", "18"}, {"page-right", "18"}, {"page-top", "18"}, {"page-bottom", "18"}};
  for (const auto& [name, value] : options) EXPECT_EQ(server->JobAttribute(1, name), value) << name;
  tm.SendKeys("c");
  ASSERT_TRUE(tm.WaitUntil(MenuShown)) << tm.Screen();
  EXPECT_EQ(st.LogBytes(), st.log);
}

// A printer or queue that will not print the job: the program ends with the fatal report and the
// printer's message, never back at the main menu as if the listing had been printed.
TEST(ListingOnPaper, AJobThePrinterWillNotPrintEndsWithThePrintersMessage) {
  REQUIRE_NO_PARALLEL_PORT();
  struct Case {
    const char* what;
    Printing printing;
    std::vector<std::string> while_waiting;  // run against the service once the job waits
    const char* message;
    const char* reason;  // in the line after the run, among the job's and the queue's reasons
  };
  const Case cases[] = {
      {"the printer runs out of paper", {"media-empty-error", false}, {}, "Out of paper", "media-empty"},
      {"the paper jams", {"media-jam-error", false}, {}, "Device fault", "media-jam"},
      {"the queue is stopped while the job waits",
       {"", true},
       {"cupsdisable", "office"},
       "Device timeout",
       "paused"},
      {"the queue starts refusing jobs",
       {"", true},
       {"cupsreject", "office"},
       "Device unavailable",
       "refusing jobs"},
      {"the job is cancelled at the service",
       {"", true},
       {"cancel", "-a", "office"},
       "Device I/O error",
       "canceled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    START_PRINT_SERVER(server);
    START_PRINTER(printer, kPageFormatsOnly, c.printing);
    server->AddDriverlessQueue("office", printer->uri());
    Station st(server->ClientEnvironment(), 3);
    TmuxSession& tm = *st.tm;
    ASSERT_TRUE(tm.WaitForText("3  RECORD'S")) << tm.Screen();
    const auto handed_over = PrintToTheEnd(tm, 3);
    if (!c.while_waiting.empty()) {
      ASSERT_TRUE(tm.WaitForText("PRESS 'C' TO CONTINUE")) << tm.Screen();
      ASSERT_TRUE(server->WaitForJobState(1, 3)) << server->ErrorLogTail();
      server->Admin(c.while_waiting);
    }
    ASSERT_TRUE(tm.WaitUntil([&](const std::string& screen) { return ReportShown(screen, c.message); },
                             std::chrono::seconds(30)))
        << tm.Screen() << server->JobLog(1) << printer->Log();
    Figure(std::string(c.what) + ", the listing's end to the report", Steady::now() - handed_over);
    EXPECT_FALSE(MenuShown(tm.Screen()));
    EXPECT_EQ(PressUntilExit(tm, "Enter"), 1) << tm.Screen();
    EXPECT_FALSE(MenuShown(tm.Screen())) << tm.Screen();
    // The line after the run says why the job will not print.
    const std::string after = Unwrapped(tm.Screen());
    const std::size_t told = after.find("print queue office, job 1 will not be printed (job: ");
    EXPECT_NE(told, std::string::npos) << after;
    if (told != std::string::npos) {
      EXPECT_NE(after.find(c.reason, told), std::string::npos) << after;
    }
    ExpectTerminalRestored(tm);
    EXPECT_EQ(st.LogBytes(), st.log);
    // The job that failed is not left to print later unannounced.
    std::optional<int> state = server->JobState(1);
    EXPECT_TRUE(state && *state >= 7) << "job state " << state.value_or(0);
  }
}

// A printer that is off or unreachable keeps the job processing: not a failure, but the program
// names the queue and the job in a line once it has ended. The line is what holds when the program
// ends, not when its follow did: a job cancelled at the service meanwhile is named as cancelled,
// never as "not printed yet".
TEST(ListingOnPaper, AJobLeftAtAPrinterThatCannotBeReachedIsNamedAfterTheRunAsItStandsWhenTheProgramEnds) {
  REQUIRE_NO_PARALLEL_PORT();
  const struct {
    bool cancelled_meanwhile;
    const char* line;
  } cases[] = {
      {false, "duvlog: print queue office, job 1, is not printed yet: "},
      {true, "duvlog: print queue office, job 1 was cancelled unprinted"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    START_PRINT_SERVER(server);
    const int port = testing::FreeLoopbackPort();
    ASSERT_NE(port, 0);
    server->AddForwardingQueue("office", "ipp://127.0.0.1:" + std::to_string(port) + "/ipp/print");
    Station st(server->ClientEnvironment(), 3);
    TmuxSession& tm = *st.tm;
    ASSERT_TRUE(tm.WaitForText("3  RECORD'S")) << tm.Screen();
    PrintToTheEnd(tm, 3);
    ASSERT_TRUE(tm.WaitForText("PRESS 'C' TO CONTINUE")) << tm.Screen();
    tm.SendKeys("c");
    ASSERT_TRUE(tm.WaitUntil(MenuShown, 20s)) << tm.Screen();
    if (c.cancelled_meanwhile) {
      server->Admin({"cancel", "-a", "office"});
      std::optional<int> state;
      for (int i = 0; i < 100 && !(state = server->JobState(1), state && *state >= 7); ++i)
        std::this_thread::sleep_for(100ms);
      ASSERT_TRUE(state && *state == 7) << "job state " << state.value_or(0);
    }
    tm.SendKeys("5");
    EXPECT_EQ(tm.WaitForExit(20s), 0) << tm.Screen();
    const std::string after = Unwrapped(tm.Screen());
    EXPECT_NE(after.find(c.line), std::string::npos) << tm.Screen() << server->JobLog(1);
    if (c.cancelled_meanwhile) {
      EXPECT_EQ(after.find("not printed yet"), std::string::npos) << tm.Screen();
    }
    EXPECT_EQ(st.LogBytes(), st.log);
  }
}

// A job still printing when its follow ends is named after the run only if it has not printed by the
// time the program ends: a slow printer that finishes it meanwhile leaves no line.
TEST(ListingOnPaper, AJobThatPrintsAfterItsFollowIsNoLongerNamedWhenTheProgramEnds) {
  REQUIRE_NO_PARALLEL_PORT();
  for (const bool printed_meanwhile : {false, true}) {
    SCOPED_TRACE(printed_meanwhile ? "printed before the program ends" : "still printing at the end");
    START_PRINT_SERVER(server);
    START_PRINTER(printer, kPageFormatsOnly, Printing{"", true});
    server->AddDriverlessQueue("office", printer->uri());
    Station st(server->ClientEnvironment(), 3);
    TmuxSession& tm = *st.tm;
    ASSERT_TRUE(tm.WaitForText("3  RECORD'S")) << tm.Screen();
    PrintToTheEnd(tm, 3);
    ASSERT_TRUE(tm.WaitForText("PRESS 'C' TO CONTINUE", 20s)) << tm.Screen();
    tm.SendKeys("c");
    ASSERT_TRUE(tm.WaitUntil(MenuShown, 20s)) << tm.Screen();
    if (printed_meanwhile) {
      printer->Release();
      ASSERT_TRUE(server->WaitForJobState(1, kJobCompleted, 30s)) << server->JobLog(1) << printer->Log();
    }
    tm.SendKeys("5");
    EXPECT_EQ(tm.WaitForExit(20s), 0) << tm.Screen();
    const std::string after = Unwrapped(tm.Screen());
    if (printed_meanwhile) {
      EXPECT_EQ(after.find("job 1"), std::string::npos) << tm.Screen();
    } else {
      EXPECT_NE(after.find("duvlog: print queue office, job 1, is not printed yet: "), std::string::npos)
          << tm.Screen() << server->JobLog(1);
    }
    EXPECT_EQ(st.LogBytes(), st.log);
  }
}

// A print service reached by host and port that takes the job and then stops answering at the
// hand-over of the listing: the program gives up at the deadline, cancels the job on a connection of
// its own, and says so, naming the service by host and port. A service frozen whole takes no cancel
// then: the job is cancelled when the program ends if the service is back by then, and the line says
// that it could not be if it is not.
TEST(ListingOnPaper, AJobAbandonedAtTheHandOverIsCancelledOnAFreshConnectionAndTheLineSaysSo) {
  REQUIRE_NO_PARALLEL_PORT();
  enum class Stops { TheHandOversConnection, TheWholeServiceTillTheReport, TheWholeServiceToTheEnd };
  const struct {
    const char* what;
    Stops stops;
    const char* after_address;  // the line after the run, from the service's address on
  } cases[] = {
      {"the hand-over's connection stops answering", Stops::TheHandOversConnection,
       " did not answer within 5 s; print queue office, job 1 was cancelled"},
      {"the service freezes, and is back before the program ends", Stops::TheWholeServiceTillTheReport,
       " did not answer within 5 s; print queue office, job 1 was cancelled"},
      {"the service freezes to the end", Stops::TheWholeServiceToTheEnd,
       " did not answer within 5 s; print queue office, job 1 could not be cancelled (the service did not "
       "answer within 2 s) and may still print"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    START_PRINT_SERVER(server);
    // A printer that is off: nothing the service is given prints behind the test's back.
    const int printer_port = testing::FreeLoopbackPort();
    ASSERT_NE(printer_port, 0);
    server->AddForwardingQueue("office", "ipp://127.0.0.1:" + std::to_string(printer_port) + "/ipp/print");
    Steady::time_point handed_over;
    PrintServiceRelay relay(server->socket(), [&] {
      handed_over = Steady::now();
      if (c.stops == Stops::TheHandOversConnection) return true;
      server->Freeze();
      return false;
    });
    std::map<std::string, std::string> env = server->ClientEnvironment();
    env["CUPS_SERVER"] = relay.address();
    Station st(env, 3);
    TmuxSession& tm = *st.tm;
    ASSERT_TRUE(tm.WaitForText("3  RECORD'S")) << tm.Screen();
    PrintToTheEnd(tm, 3);
    const bool reported =
        tm.WaitUntil([](const std::string& screen) { return ReportShown(screen, "Device timeout"); }, 25s);
    const auto waited = Steady::now() - handed_over;
    if (c.stops == Stops::TheWholeServiceTillTheReport) server->Thaw();
    ASSERT_TRUE(relay.handed_over()) << tm.Screen();
    ASSERT_TRUE(reported) << tm.Screen();
    Figure(std::string(c.what) + ", the hand-over to the report", waited);
    EXPECT_LT(waited, 12s);
    if (c.stops == Stops::TheHandOversConnection) {
      // Cancelled at the deadline already, while the report is shown.
      EXPECT_EQ(server->JobState(1), 7) << server->JobLog(1);
    }
    EXPECT_EQ(PressUntilExit(tm, "Enter"), 1) << tm.Screen();
    const std::string after = Unwrapped(tm.Screen());
    EXPECT_NE(after.find("duvlog: the print service at " + relay.address() + c.after_address),
              std::string::npos)
        << after;
    server->Thaw();
    // What the line says holds: the job is cancelled, or is still there when it says it may print.
    const std::optional<int> state = server->JobState(1);
    ASSERT_TRUE(state) << server->JobLog(1);
    if (c.stops == Stops::TheWholeServiceToTheEnd) {
      EXPECT_LT(*state, 7) << server->JobLog(1);
    } else {
      EXPECT_EQ(*state, 7) << server->JobLog(1);
    }
    EXPECT_EQ(st.LogBytes(), st.log);
  }
}

// A service named by host and port where nothing answers is named by both (the one that takes the
// connection and then answers nothing is named so in the test of the hand-over above).
TEST(ListingOnPaper, AServiceReachedByHostAndPortIsNamedByBoth) {
  REQUIRE_NO_PARALLEL_PORT();
  const int nothing_there = testing::FreeLoopbackPort();
  ASSERT_NE(nothing_there, 0);
  const std::string address = "127.0.0.1:" + std::to_string(nothing_there);
  START_PRINT_SERVER(server);
  std::map<std::string, std::string> env = server->ClientEnvironment();
  env["CUPS_SERVER"] = address;
  Station st(env, 3);
  TmuxSession& tm = *st.tm;
  OpenTheListingsChoice(tm, 3);
  if (HasFatalFailure()) return;
  tm.SendKeys("P");
  ASSERT_TRUE(
      tm.WaitUntil([](const std::string& screen) { return ReportShown(screen, "Device unavailable"); }, 20s))
      << tm.Screen();
  EXPECT_EQ(PressUntilExit(tm, "Enter"), 1) << tm.Screen();
  EXPECT_NE(Unwrapped(tm.Screen()).find("duvlog: no print service answers at " + address), std::string::npos)
      << tm.Screen();
}

// A print service that hangs (its server frozen) holds the program no longer than the printer's
// deadline, whether it hangs when "P" is pressed or when the listing is handed over; then the
// program ends with the report, and says after it which service did not answer.
TEST(ListingOnPaper, AFrozenPrintServiceCostsTheDeadlineOnlyAndEndsWithDeviceTimeout) {
  REQUIRE_NO_PARALLEL_PORT();
  for (const bool at_the_choice : {true, false}) {
    SCOPED_TRACE(at_the_choice ? "frozen before P" : "frozen before the hand-over");
    START_PRINT_SERVER(server);
    server->AddCaptureQueue();
    Station st(server->ClientEnvironment(), 30);
    TmuxSession& tm = *st.tm;
    OpenTheListingsChoice(tm, 30);
    if (HasFatalFailure()) return;
    Steady::time_point frozen;
    if (at_the_choice) {
      server->Freeze();
      frozen = Steady::now();
      tm.SendKeys("P");
    } else {
      // At the first page question the queue has been checked and nothing handed over yet.
      tm.SendKeys("P");
      ASSERT_TRUE(tm.WaitForText("Print next page (Y/N)?")) << tm.Screen();
      server->Freeze();
      tm.SendKeys("Y");
      tm.SendKey("Enter");
      ASSERT_TRUE(tm.WaitForText("K030AB")) << tm.Screen();
      frozen = Steady::now();
    }
    const bool reported =
        tm.WaitUntil([](const std::string& screen) { return ReportShown(screen, "Device timeout"); },
                     std::chrono::seconds(25));
    const auto waited = Steady::now() - frozen;
    server->Thaw();
    ASSERT_TRUE(reported) << tm.Screen();
    Figure(std::string("frozen print service ") + (at_the_choice ? "at P" : "at the hand-over") +
               " to the report",
           waited);
    EXPECT_LT(waited, std::chrono::seconds(12));
    EXPECT_EQ(PressUntilExit(tm, "Enter"), 1) << tm.Screen();
    EXPECT_NE(Unwrapped(tm.Screen())
                  .find("duvlog: the print service at " + server->socket().string() +
                        " did not answer within 5 s "),
              std::string::npos)
        << tm.Screen();
    EXPECT_EQ(st.LogBytes(), st.log);
  }
}

}  // namespace
}  // namespace duv::e2e
