// Whole-log scans on the headless console with the real file layer, in records per second, beside
// the floor measured in the same run: `cat` of the same file to /dev/null, from the page cache
// (warm), and how many times slower than that floor each scan is (the target: within 1.5 at
// 1,000,000 records and above). Each pass is one shot: the processor's caches are swept between
// passes (and before each cat), so a scan reads the log from memory as a real search does, not from
// the 32 MB last-level cache a repeated scan of a 45 MB file mostly stays in.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench_log.h"
#include "cat_floor.h"
#include "listing/list_whole_log.h"
#include "search/find_by_callsign.h"
#include "search/find_by_grid.h"

namespace duv::bench {
namespace {

// Writes over a buffer twice the size of the last-level cache, so that nothing of the log is left
// in the processor's caches.
void SweepCaches() {
  static std::vector<char> sweep(std::size_t{64} << 20);
  for (std::size_t i = 0; i < sweep.size(); i += 64) sweep[i] = static_cast<char>(sweep[i] + 1);
  benchmark::ClobberMemory();
}

// Seconds of `cat log > /dev/null`, fork to exit, after a sweep of the caches: the best of five.
double CatSeconds(const std::filesystem::path& log) {
  double best = 1e9;
  for (int pass = 0; pass < 5; ++pass) {
    SweepCaches();
    best = std::min(best, CatOnceSeconds(log));
  }
  return best;
}

template <typename Scan>
void RunScan(benchmark::State& state, Scan scan) {
  const long long records = state.range(0);
  auto path = LogOfSize(records);
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    SweepCaches();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    BenchStation station(path);
    scan(station, records);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double rate = static_cast<double>(records) * static_cast<double>(state.iterations()) / seconds;
  const double floor = static_cast<double>(records) / CatSeconds(path);
  state.counters["records_per_s"] = rate;
  state.counters["floor_records_per_s"] = floor;
  state.counters["times_floor"] = floor / rate;
}

// The log store's own share of every scan: records 1 to recordCount read, nothing shown.
void ReadContactAlone(benchmark::State& state) {
  RunScan(state, [](BenchStation& st, long long records) {
    for (long long n = 1; n <= records; ++n) {
      st.log.ReadContact(n);
      benchmark::DoNotOptimize(st.log.currentRecord);
    }
  });
}

void GridCheckMatchingNothing(benchmark::State& state) {
  RunScan(state, [](BenchStation& st, long long) {
    st.keyboard.Type("ZZ99\rN\r");
    FindByGrid(st.ctx);
  });
}

void CallsignSearchMatchingNothing(benchmark::State& state) {
  RunScan(state, [](BenchStation& st, long long) {
    st.keyboard.Type("QQQQQQ\rN\r");
    FindByCallsign(st.ctx);
  });
}

// A key whose first letter begins every callsign of the log (K0X1, K1X2, ...): the search still
// passes over all but the few places that hold its last letter too.
void CallsignSearchOnItsCommonestLetter(benchmark::State& state) {
  RunScan(state, [](BenchStation& st, long long) {
    st.keyboard.Type("K1X9999\rN\r");
    FindByCallsign(st.ctx);
  });
}

// Every page drawn and answered: the listing's cost is the screen's, 21 contact lines and a cleared
// screen per page, far above any read.
void ScreenListingPagedToTheEnd(benchmark::State& state) {
  RunScan(state, [](BenchStation& st, long long records) {
    st.keyboard.Type("S");
    for (long long page = 0; page < records / 21; ++page) st.keyboard.Type("Y\r");
    st.keyboard.Type("C");
    ListWholeLog(st.ctx);
  });
}

BENCHMARK(ReadContactAlone)->Arg(100'000)->Arg(1'000'000)->Arg(4'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(GridCheckMatchingNothing)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Arg(4'000'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(CallsignSearchMatchingNothing)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Arg(4'000'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(CallsignSearchOnItsCommonestLetter)->Arg(1'000'000)->Arg(4'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(ScreenListingPagedToTheEnd)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace duv::bench

BENCHMARK_MAIN();
