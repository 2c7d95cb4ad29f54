/*
 * Writes logs of made-up contacts and opens a headless station on one. LogOfSize fills a file the
 * first time a size is asked for and afterwards hands back the same path, so a caller that changes
 * the file changes it for later callers in the run. Its table has no lock, and the folder goes at
 * normal program exit.
 */
#include "bench_log.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace duv::bench {

namespace {

// This run's scratch directory, removed with everything in it when the benchmark program ends.
struct ScratchDir {
  ScratchDir() : path(std::filesystem::temp_directory_path() / ("duvlog-bench-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(path);
  }
  ~ScratchDir() {
    // The error_code overload keeps a failed removal from throwing out of a destructor, which
    // would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  // A copy's destructor would delete the folder while the original still uses it.
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  std::filesystem::path path;
};

}  // namespace

std::filesystem::path LogOfSize(long long records) {
  static ScratchDir dir;
  static std::map<long long, std::filesystem::path> made;
  if (auto it = made.find(records); it != made.end()) return it->second;
  auto path = dir.path / ("record-" + std::to_string(records) + ".dat");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::string chunk;
  // Contact 1000 is K0X3 in FN20 on 20.074, SSB, marked Y; the fields add up to 45 bytes, with no
  // separator between records.
  for (long long i = 1; i <= records; ++i) {
    std::string call =
        std::string("K").append(std::to_string(i % 10)).append("X").append(std::to_string(i % 997));
    std::string grid = std::string("FN").append(std::to_string(10 + i % 90));
    std::string mhz = std::to_string(7 + i % 21).append(".074");
    chunk.append(FitText(call, 10)).append(FitText(grid, 5)).append("12-22-2026").append("10:07:16");
    chunk.append(FitText(mhz, 7)).append(FitText(i % 2 ? "FT8" : "SSB", 4)).append(i % 3 ? "Y" : "N");
    if (chunk.size() > (1 << 20)) {
      out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      chunk.clear();
    }
  }
  out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
  made[records] = path;
  return path;
}

BenchStation::BenchStation(const std::filesystem::path& path) : BenchStation(path, HeapMemory()) {}

BenchStation::BenchStation(const std::filesystem::path& path, RawMemory& block_memory)
    : log(PosixFiles(), block_memory) {
  keyboard.idle_polls_allowed = 10;
  log.OpenLog(path.string());
}

long PeakResidentKiB() {
  // A high-water mark: it never falls, so earlier work in the process counts too.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace duv::bench
