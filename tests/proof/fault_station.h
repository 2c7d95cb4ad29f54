// A whole station on the headless devices whose log goes through the fault-injecting file layer,
// run to its end by the program's own RunToEnd: a failure written as the fatal-error report and the
// files closed, as in the program.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "context/context.h"
#include "logstore/log_store.h"
#include "screen/console.h"
#include "screen/printer_stream.h"
#include "support/fault_files.h"
#include "support/headless_machine.h"
#include "support/test_station.h"

namespace duv::testing {

struct FaultStation : HeadlessMachine {
  // Writes `log_bytes` to the log file first when given; the log is opened by Run().
  explicit FaultStation(const std::string& log_bytes = "");

  // Opens the log and runs the logbook on the typed keys. Returns the failure that ended it, with
  // the report written on the screen, or nothing: the closing notice ended it, or the program still
  // waited for a key when the keys ran out (keys_ran_out).
  std::optional<Failure> Run(std::string_view keys);

  std::string LogBytes() const { return ReadFileBytes(log_path); }
  std::string Screen() const { return console.Dump(); }
  // The row of the screen that holds the report's line for `failure`, or 0.
  int ReportRow(Failure failure) const;

  bool keys_ran_out = false;
  TempDir dir;
  std::filesystem::path log_path;
  FaultFiles files;
  LogStore log{files};
  PrinterStream printer{printer_device};
  Context ctx{console, log, printer};
};

// The keys of one new contact through the main menu and the form.
std::string NewContactKeys(std::string_view callsign);

// A log of `count` records, each from RecordBytes with a callsign of its own number.
std::string LogOf(int count, std::string_view grid = "FN31");

}  // namespace duv::testing
