// Whole-log scans on the headless console with the real file layer, in records per second,
// beside the floor of reading the same file sequentially in 64 KiB blocks.
#include <benchmark/benchmark.h>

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
  for (auto _ : state) {
    BenchStation station(path);
    scan(station, records);
  }
  double floor = SequentialReadRate(path, records);
  state.counters["records_per_s"] =
      benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["floor_records_per_s"] = floor;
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

void ScreenListingPagedToTheEnd(benchmark::State& state) {
  RunScan(state, [](BenchStation& st, long long records) {
    st.keyboard.Type("S");
    for (long long page = 0; page < records / 21; ++page) st.keyboard.Type("Y\r");
    st.keyboard.Type("C");
    ListWholeLog(st.ctx);
  });
}

BENCHMARK(GridCheckMatchingNothing)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(CallsignSearchMatchingNothing)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(ScreenListingPagedToTheEnd)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace duv::bench

BENCHMARK_MAIN();
