// A whole station on the headless devices: console, log in a fresh temporary directory, printer
// stream on a captured printer. Screen tests drive the real screen procedures against it.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "context/context.h"
#include "logstore/log_store.h"
#include "screen/console.h"
#include "screen/printer_stream.h"
#include "support/headless_machine.h"
#include "support/scratch_dir.h"

namespace duv::testing {

// A 45-byte record from its seven field texts, each fitted to its width.
std::string RecordBytes(std::string_view callsign, std::string_view grid = "", std::string_view date = "",
                        std::string_view time = "", std::string_view mhz = "", std::string_view mode = "",
                        std::string_view confirmed = "");

struct TestStation : HeadlessMachine {
  // Writes `log_bytes` to record.dat first (when given), then opens the log.
  explicit TestStation(const std::string& log_bytes = "", bool create_log = true);

  std::string LogBytes() const { return ReadFileBytes(log_path); }
  // The grid as text rows, for a failing assertion's message.
  std::string Screen() const { return console.Dump(); }
  std::string Row(int row) const { return console.RowText(row); }
  // Text at (row, column) of the given length.
  std::string TextAt(int row, int column, int length) const { return Row(row).substr(column - 1, length); }

  TempDir dir;
  std::filesystem::path log_path;
  LogStore log;
  PrinterStream printer{printer_device};
  Context ctx{console, log, printer};
};

}  // namespace duv::testing
