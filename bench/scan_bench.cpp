// Whole-log scans on the headless console with the real file layer, in records per second,
// beside the floor of reading the same file sequentially in 64 KiB blocks, and how many times
// slower than that floor each scan is (the target: within 5 at 1,000,000 records).
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench_log.h"
#include "listing/list_whole_log.h"
#include "search/find_by_callsign.h"
#include "search/find_by_grid.h"

namespace duv::bench {
namespace {

template <typename Scan>
void RunScan(benchmark::State& state, Scan scan) {
  const long long records = state.range(0);
  auto path = LogOfSize(records);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    BenchStation station(path);
    scan(station, records);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double rate = static_cast<double>(records) * static_cast<double>(state.iterations()) / seconds;
  const double floor = SequentialReadRate(path, records);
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

BENCHMARK(ReadContactAlone)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(GridCheckMatchingNothing)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(CallsignSearchMatchingNothing)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ScreenListingPagedToTheEnd)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace duv::bench

BENCHMARK_MAIN();
