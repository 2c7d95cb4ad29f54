#include "support/test_station.h"

namespace duv::testing {

std::string RecordBytes(std::string_view callsign, std::string_view grid, std::string_view date,
                        std::string_view time, std::string_view mhz, std::string_view mode,
                        std::string_view confirmed) {
  return FitText(callsign, 10) + FitText(grid, 5) + FitText(date, 10) + FitText(time, 8) +
         FitText(mhz, 7) + FitText(mode, 4) + FitText(confirmed, 1);
}

TestStation::TestStation(const std::string& log_bytes, bool create_log) : log_path(dir / "record.dat") {
  if (!log_bytes.empty()) WriteFileBytes(log_path, log_bytes);
  if (create_log) log.OpenLog(log_path.string());
}

}  // namespace duv::testing
