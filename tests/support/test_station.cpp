#include "support/test_station.h"

#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <stdexcept>

#include "logstore/record_fields.h"

namespace duv::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "duvlog-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string RecordBytes(std::string_view callsign, std::string_view grid, std::string_view date,
                        std::string_view time, std::string_view mhz, std::string_view mode,
                        std::string_view confirmed) {
  const std::array<std::string_view, kRecordFields.size()> texts{callsign, grid, date, time, mhz, mode, confirmed};
  std::string bytes;
  for (std::size_t i = 0; i < kRecordFields.size(); ++i) bytes += FitText(texts[i], kRecordFields[i].width);
  return bytes;
}

TestStation::TestStation(const std::string& log_bytes, bool create_log) : log_path(dir / "record.dat") {
  if (!log_bytes.empty()) WriteFileBytes(log_path, log_bytes);
  if (create_log) log.OpenLog(log_path.string());
}

}  // namespace duv::testing
