// A network printer of the test's own: the IPP Everywhere printer simulator, listening on a free
// loopback port, spooling into a temporary directory, taking only the document formats it is
// told to. It announces nothing on the network: the message bus it needs to start at all is a
// private one in that directory, so nothing of the machine's own is used or left behind.
//
//   PrintSimulator printer({"application/pdf", "image/pwg-raster"});   // throws PrintServerError
//   server.AddDriverlessQueue("office", printer.uri());
//   std::optional<std::filesystem::path> pdf = printer.WaitForDocument(1, ".pdf");
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "listing_print_server.h"

namespace duv::e2e {

// What the printer does with each document it is given.
struct Printing {
  // Reported as the printer's state (for instance "media-empty-error") before the document
  // fails, as by a printer that finds a fault; empty for none.
  std::string fault_reasons;
  // The document is held in the printer until the simulator is stopped, as by a slow printer.
  bool holds = false;
};

class PrintSimulator {
 public:
  // `formats`: the document formats the printer takes. By default every document prints at once.
  explicit PrintSimulator(std::vector<std::string> formats, Printing printing = {});
  ~PrintSimulator();
  PrintSimulator(const PrintSimulator&) = delete;
  PrintSimulator& operator=(const PrintSimulator&) = delete;

  const std::string& uri() const { return uri_; }
  // The file the printer received as document `n` (counted from 1, in its own job numbers), with
  // this extension, once it is complete; nothing in time.
  std::optional<std::filesystem::path> WaitForDocument(
      int n, const std::string& extension, std::chrono::milliseconds timeout = kDefaultWait) const;
  // Lets the documents held (Printing::holds) finish printing, as a slow printer does in the end.
  void Release();
  // The files it has received so far.
  std::vector<std::filesystem::path> Documents() const;
  std::string Log() const;

 private:
  void StartBus();
  std::string PrintCommand(const Printing& printing) const;
  bool StartPrinter(const std::vector<std::string>& formats, const std::string& print_command,
                    std::string& why);
  void Stop();

  TempDir dir_{"duv-printer"};
  std::filesystem::path spool_;
  std::string uri_;
  int bus_pid_ = -1;
  int printer_pid_ = -1;
};

}  // namespace duv::e2e
