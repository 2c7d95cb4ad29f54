// The award tables' one pass over the log (the country file read, the log read, every count made
// and the tables written) beside a callsign search matching nothing over the same log, measured in
// the same run: the target is within 3 times the search at 1,000,000 and 10,000,000 contacts, on
// however many cores the run has (the pass may use threads, the search does not; run it under
// taskset for one core or two). Both are the best of their passes, from the page cache. The log is a
// station's: calls from sixty entities' prefixes with suffixes that rarely repeat, locators all
// over the world, the bands from 160 m to 70 cm, five modes, all four marks, and one contact in a
// hundred that cannot be counted everywhere.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <string>

#include "awards/award_tables.h"
#include "awards/award_tally.h"
#include "bench_log.h"
#include "country/country_files.h"
#include "search/find_by_callsign.h"
#include "verdict.h"

namespace duv::bench {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

std::filesystem::path StationLog(long long records) {
  static const char* const kPrefixes[] = {
      "K",   "W",   "N",   "AA", "DL", "G",  "F",  "I",  "JA", "VK", "VE", "PY", "LU", "ZS",  "UA",
      "UA9", "EA",  "EA8", "OH", "SM", "LA", "OZ", "SP", "OK", "OM", "HA", "YO", "LZ", "9A",  "S5",
      "YU",  "SV",  "5B",  "4X", "JY", "A6", "VU", "BY", "BV", "HL", "DU", "YB", "9M", "ZL",  "KH6",
      "KL7", "KP4", "XE",  "CO", "HK", "YV", "CE", "OA", "CX", "ZP", "5N", "CN", "SU", "IT9", "KG4"};
  static const char* const kMhz[] = {"1.840",  "3.573",  "7.074",  "10.136", "14.074",  "18.100",
                                     "21.074", "24.915", "28.074", "50.313", "144.174", "432.065"};
  static const char* const kModes[] = {"FT8", "CW", "USB", "RTTY", "FM"};
  const std::filesystem::path path =
      LogOfSize(1).parent_path() / ("station-" + std::to_string(records) + ".dat");
  if (std::filesystem::exists(path)) return path;
  std::mt19937 random(25);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::string chunk;
  for (long long i = 0; i < records; ++i) {
    std::string call = kPrefixes[pick(60)] + std::to_string(pick(10));
    for (int n = 1 + pick(3); n > 0; --n) call += static_cast<char>('A' + pick(26));
    std::string grid{static_cast<char>('A' + pick(18)), static_cast<char>('A' + pick(18)),
                     static_cast<char>('0' + pick(10)), static_cast<char>('0' + pick(10))};
    std::string mhz = kMhz[pick(12)];
    const int odd = pick(1000);
    if (odd < 5) mhz.clear();
    if (odd >= 5 && odd < 8) grid = "ZZ99";
    if (odd >= 8 && odd < 10) call += "/MM";
    char date[16], time[16];
    std::snprintf(date, sizeof date, "%02d-%02d-%04d", 1 + pick(12), 1 + pick(28), 1990 + pick(36));
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", pick(24), pick(60), pick(60));
    chunk.append(FitText(call, 10)).append(FitText(grid, 5)).append(date).append(time);
    chunk.append(FitText(mhz, 7)).append(FitText(kModes[pick(5)], 4)).append(1, "YNLE"[pick(4)]);
    if (chunk.size() > (1 << 20)) {
      out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      chunk.clear();
    }
  }
  out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
  return path;
}

// The best of three: the search's own floor, not a typical figure.
double CallsignScanSeconds(const std::filesystem::path& log) {
  double best = 1e9;
  for (int pass = 0; pass < 3; ++pass) {
    BenchStation station(log);
    station.keyboard.Type("QQQQQQ\rN\r");
    const auto start = Clock::now();
    FindByCallsign(station.ctx);
    best = std::min(best, Seconds(start));
  }
  return best;
}

void AwardTablesBesideACallsignScan(benchmark::State& state) {
  const long long records = state.range(0);
  const auto path = StationLog(records);
  const double scan = CallsignScanSeconds(path);
  // The pass's three steps, from its best run: the country file read, the log counted, the tables
  // written. The first is the same whatever the log's size.
  double best = 1e9, country_file = 0, tally = 0, tables = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const CountryTable countries = LoadCountryTable(CountryFolders{});
    const auto read = Clock::now();
    const LogTally log = TallyLogFile(path.string(), countries, MarkLetters{});
    const auto counted = Clock::now();
    const std::string text = AwardTablesText(log.tally, countries, {"record.dat", Zone::Utc});
    bytes = text.size();
    benchmark::DoNotOptimize(bytes);
    const double whole = Seconds(start);
    if (whole < best) {
      best = whole;
      country_file = std::chrono::duration<double>(read - start).count();
      tally = std::chrono::duration<double>(counted - read).count();
      tables = Seconds(counted);
    }
  }
  state.counters["awards_ms"] = 1000 * best;
  state.counters["callsign_scan_ms"] = 1000 * scan;
  state.counters["times_callsign_scan"] = best / scan;
  if (records < 1'000'000) return;
  char beside[160];
  std::snprintf(beside, sizeof beside, "%.1f ms beside %.2f ms: country file %.1f, count %.1f, tables %.1f",
                1000 * best, 1000 * scan, 1000 * country_file, 1000 * tally, 1000 * tables);
  Keep(state, {.bench = "awards_bench",
               .what = "award tables, " + SizeLabel(records) + " contacts",
               .value = best / scan,
               .unit = "x callsign search",
               .bound = Bound::AtMost,
               .limit = 3,
               .beside = beside});
}

BENCHMARK(AwardTablesBesideACallsignScan)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace duv::bench

DUV_BENCH_MAIN()
