/*
 * Lays out fixed-width log records and prepares a station whose log can start out with given
 * bytes, so tests control what is on disk before the log opens.
 */
#include "support/test_station.h"

#include <array>

#include "core/text.h"
#include "logstore/record_fields.h"

namespace duv::testing {

std::string RecordBytes(std::string_view callsign, std::string_view grid, std::string_view date,
                        std::string_view time, std::string_view mhz, std::string_view mode,
                        std::string_view confirmed) {
  // The order must match kRecordFields, because text i is fitted to the width of field i.
  const std::array<std::string_view, kRecordFields.size()> texts{callsign, grid, date,     time,
                                                                 mhz,      mode, confirmed};
  std::string bytes;
  for (std::size_t i = 0; i < kRecordFields.size(); ++i) bytes += FitText(texts[i], kRecordFields[i].width);
  return bytes;
}

TestStation::TestStation(const std::string& log_bytes, bool create_log) : log_path(dir / kLogFileName) {
  if (!log_bytes.empty()) WriteFileBytes(log_path, log_bytes);
  if (create_log) log.OpenLog(log_path.string());
}

}  // namespace duv::testing
