// Whole-log scans on the headless console with the real file layer, beside the floors measured in
// the same run: `cat` of the same file to /dev/null and a read loop of it in this process, both from
// the page cache (warm). The target: each scan within 1.5 times the read loop at 1,000,000 records
// and above. Each pass is one shot: the processor's caches are swept between passes (and before each
// floor's), so a scan reads the log from memory as a real search does, not from the 32 MB last-level
// cache a repeated scan of a 45 MB file mostly stays in.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>

#include "bench_log.h"
#include "floors.h"
#include "listing/list_whole_log.h"
#include "search/find_by_callsign.h"
#include "search/find_by_grid.h"
#include "support/offset_memory.h"
#include "verdict.h"

namespace duv::bench {
namespace {

constexpr double kTimesReadLoop = 1.5;
constexpr long long kTargetFrom = 1'000'000;

// `what` names a scan with a target; a scan without one (the log store's share, the screen's
// listing) shows its rate beside the floors only.
template <typename Scan>
void RunScan(benchmark::State& state, Scan scan, const char* what = nullptr) {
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
  const double pass = seconds / static_cast<double>(state.iterations());
  const Floors floors = FloorsOf(path, 5, SweepCaches);
  state.counters["records_per_s"] = static_cast<double>(records) / pass;
  state.counters["times_cat"] = pass / floors.cat;
  state.counters["times_read_loop"] = pass / floors.read_loop;
  if (what == nullptr || records < kTargetFrom) return;
  char beside[160];
  std::snprintf(beside, sizeof beside, "%.2f ms; %s", 1000 * pass, FloorsText(floors).c_str());
  Keep(state, {.bench = "scan_bench",
               .what = std::string(what) + ", " + SizeLabel(records) + " records",
               .value = pass / floors.read_loop,
               .unit = "x read loop",
               .bound = Bound::AtMost,
               .limit = kTimesReadLoop,
               .beside = beside});
}

// The log store's own share of every scan: records 1 to RecordCount() read, nothing shown.
void ReadContactAlone(benchmark::State& state) {
  RunScan(state, [](BenchStation& st, long long records) {
    for (long long n = 1; n <= records; ++n) {
      st.log.ReadContact(n);
      benchmark::DoNotOptimize(st.log.CurrentRecord());
    }
  });
}

void GridCheckMatchingNothing(benchmark::State& state) {
  RunScan(
      state,
      [](BenchStation& st, long long) {
        st.keyboard.Type("ZZ99\rN\r");
        FindByGrid(st.ctx);
      },
      "grid check matching nothing");
}

void CallsignSearchMatchingNothing(benchmark::State& state) {
  RunScan(
      state,
      [](BenchStation& st, long long) {
        st.keyboard.Type("QQQQQQ\rN\r");
        FindByCallsign(st.ctx);
      },
      "callsign search matching nothing");
}

// A key whose first letter begins every callsign of the log (K0X1, K1X2, ...): the search still
// passes over all but the few places that hold its last letter too.
void CallsignSearchOnItsCommonestLetter(benchmark::State& state) {
  RunScan(
      state,
      [](BenchStation& st, long long) {
        st.keyboard.Type("K1X9999\rN\r");
        FindByCallsign(st.ctx);
      },
      "callsign search on its commonest letter");
}

// The read-ahead block's memory handed out 0, 16 and 3792 bytes into a page (16: where a fresh
// 512 KiB allocation lands; 3792: where the heap put the block in the default environment), the
// three in turns: the block starts on a page all the same, so they take the same time. Beside them,
// the read loop into a block 16 bytes into a page, which shows what a misplaced block would cost.
void CallsignSearchWhereverTheBlocksMemoryLies(benchmark::State& state) {
  constexpr std::array<std::size_t, 3> kOffsets = {0, 16, 3792};
  constexpr double kSameTime = 1.1;
  const long long records = state.range(0);
  const auto path = LogOfSize(records);
  std::array<double, kOffsets.size()> best{1e9, 1e9, 1e9};
  for (auto _ : state) {
    for (std::size_t i = 0; i < kOffsets.size(); ++i) {
      state.PauseTiming();
      SweepCaches();
      testing::OffsetMemory memory(kOffsets[i]);
      state.ResumeTiming();
      const auto start = std::chrono::steady_clock::now();
      BenchStation station(path, memory);
      station.keyboard.Type("QQQQQQ\rN\r");
      FindByCallsign(station.ctx);
      best[i] = std::min(best[i], SecondsSince(start));
    }
  }
  const double aligned_loop = BestOf(
      5, [&] { return ReadLoopOnceSeconds(path); }, SweepCaches);
  const double misplaced_loop = BestOf(
      5, [&] { return ReadLoopOnceSeconds(path, 16); }, SweepCaches);
  state.counters["at_0_ms"] = 1000 * best[0];
  state.counters["at_16_ms"] = 1000 * best[1];
  state.counters["at_3792_ms"] = 1000 * best[2];
  state.counters["read_loop_at_16_vs_0"] = misplaced_loop / aligned_loop;
  for (std::size_t i = 1; i < kOffsets.size(); ++i) {
    char beside[200];
    std::snprintf(
        beside, sizeof beside,
        "%.2f ms beside %.2f ms; the read loop into a block 16 bytes into a page: %.2f times on a page",
        1000 * best[i], 1000 * best[0], misplaced_loop / aligned_loop);
    Keep(state, {.bench = "scan_bench",
                 .what = std::string("callsign search, block's memory ")
                             .append(std::to_string(kOffsets[i]))
                             .append(" bytes into a page, ")
                             .append(SizeLabel(records))
                             .append(" records"),
                 .value = best[i] / best[0],
                 .unit = "x memory on a page",
                 .bound = Bound::AtMost,
                 .limit = kSameTime,
                 .beside = beside});
  }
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
BENCHMARK(CallsignSearchWhereverTheBlocksMemoryLies)
    ->Arg(1'000'000)
    ->Arg(4'000'000)
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(CallsignSearchOnItsCommonestLetter)->Arg(1'000'000)->Arg(4'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(ScreenListingPagedToTheEnd)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace duv::bench

DUV_BENCH_MAIN()
