/*
 * Runs the whole program on typed keys and turns its end into a value a test can check, then finds
 * the report on the screen. The helpers below build the keys and log bytes that such runs start
 * from.
 */
#include "fault_station.h"

#include <regex>

#include "shell/run_to_end.h"

namespace duv::testing {

FaultStation::FaultStation(const std::string& log_bytes) : log_path(dir / kLogFileName) {
  if (!log_bytes.empty()) WriteFileBytes(log_path, log_bytes);
  keyboard.idle_polls_allowed = 10;
}

std::optional<Failure> FaultStation::Run(std::string_view keys) {
  keyboard.Type(keys);
  try {
    return RunToEnd(ctx, log_path.string(), /*person_present=*/false).failure;
  } catch (const ScriptExhausted&) {
    keys_ran_out = true;
    // The exception left RunToEnd early, so the files are closed here before the test inspects
    // them.
    CloseFiles(ctx);
    return std::nullopt;
  }
}

int FaultStation::ReportRow(Failure failure) const {
  // From column 1; the rest of the row keeps what the screen showed there.
  const std::regex line("^" + std::string(FailureText(failure)) +
                        " in module DUVLOG   at address [0-9A-F]{4}:[0-9A-F]{4}");
  for (int row = 1; row <= kRows; ++row)
    if (std::regex_search(console.RowText(row), line)) return row;
  return 0;
}

std::string NewContactKeys(std::string_view callsign) {
  return "11" + std::string(callsign) + "\rFN31\r\r\r14.074\rFT8\rY\r";
}

std::string LogOf(int count, std::string_view grid) {
  std::string bytes;
  // Numbering starts at 1: LogOf(3) holds W1, W2 and W3.
  for (int i = 1; i <= count; ++i)
    bytes += RecordBytes("W" + std::to_string(i), grid, "12-22-2026", "10:07:16", "14.074", "FT8", "Y");
  return bytes;
}

}  // namespace duv::testing
