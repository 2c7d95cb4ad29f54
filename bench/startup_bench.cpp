// Start-up: the real program through a pty, from its exec to its first whole main-menu frame, on
// logs of 0, 1,000,000 and 10,000,000 records, the median of nine starts each (targets: the empty
// log's within 50 ms, about three frames; the large logs within 1.25 times the empty one: the start
// does not grow with the log). Then in this process, OpenLog and the first frame on the headless
// console: each run reports the heap it held at its peak and its resident memory growth, and
// LargeBesideEmpty times both logs in turns within one benchmark and reports the ratio.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "bench_log.h"
#include "pty_program.h"
#include "shell/main_menu.h"
#include "verdict.h"

namespace {

// Every heap block the program holds, counted by its usable size.
std::atomic<long long> g_heap_now{0};
std::atomic<long long> g_heap_peak{0};

void* Counted(void* block) {
  if (block == nullptr) throw std::bad_alloc();
  long long now = g_heap_now += static_cast<long long>(malloc_usable_size(block));
  long long peak = g_heap_peak.load();
  while (now > peak && !g_heap_peak.compare_exchange_weak(peak, now)) {
  }
  return block;
}

// Kept out of line: inlined into a delete expression, the free would look to the compiler like
// a block from new handed to free.
[[gnu::noinline]] void Uncounted(void* block) {
  if (block == nullptr) return;
  g_heap_now -= static_cast<long long>(malloc_usable_size(block));
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return Counted(std::malloc(size == 0 ? 1 : size)); }
void* operator new[](std::size_t size) { return Counted(std::malloc(size == 0 ? 1 : size)); }
void operator delete(void* block) noexcept { Uncounted(block); }
void operator delete[](void* block) noexcept { Uncounted(block); }
void operator delete(void* block, std::size_t) noexcept { Uncounted(block); }
void operator delete[](void* block, std::size_t) noexcept { Uncounted(block); }

namespace duv::bench {
namespace {

// One start-up: the log opened, the main menu drawn once; the peak heap it held beyond what was
// held before, in bytes.
long long StartUp(const std::filesystem::path& path) {
  const long long before = g_heap_now.load();
  g_heap_peak = before;
  {
    BenchStation station(path);
    station.keyboard.Type("9");  // the frame is drawn, then a wrong key ends the wait
    station.keyboard.idle_polls_allowed = 0;
    try {
      MainMenu(station.ctx);
    } catch (const ScriptExhausted&) {
    }
    benchmark::DoNotOptimize(station.display.frames);
  }
  return g_heap_peak.load() - before;
}

void OpenLogAndFirstMainMenuFrame(benchmark::State& state) {
  auto path = LogOfSize(state.range(0));
  long before = PeakResidentKiB();
  long long heap = 0;
  for (auto _ : state) heap = StartUp(path);
  state.counters["heap_peak_B"] = static_cast<double>(heap);
  state.counters["peak_rss_growth_KiB"] = static_cast<double>(PeakResidentKiB() - before);
}

void LargeBesideEmpty(benchmark::State& state) {
  auto empty = LogOfSize(0);
  auto large = LogOfSize(1'000'000);
  using Clock = std::chrono::steady_clock;
  Clock::duration on_empty{}, on_large{};
  long long heap_empty = 0, heap_large = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    heap_empty = StartUp(empty);
    auto t1 = Clock::now();
    heap_large = StartUp(large);
    on_large += Clock::now() - t1;
    on_empty += t1 - t0;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["empty_us"] = std::chrono::duration<double, std::micro>(on_empty).count() / n;
  state.counters["large_us"] = std::chrono::duration<double, std::micro>(on_large).count() / n;
  state.counters["large_vs_empty"] =
      std::chrono::duration<double>(on_large).count() / std::chrono::duration<double>(on_empty).count();
  state.counters["heap_empty_B"] = static_cast<double>(heap_empty);
  state.counters["heap_large_B"] = static_cast<double>(heap_large);
}

// The program started afresh in a folder holding each log as its record.dat, nine times a log, the
// logs in turns so that the machine's other work falls on all of them alike; the median of each, in
// ms, from the fork that executes the program to the read that brings its main menu's record count.
std::vector<double> ExecToFirstFrameMs(const std::vector<std::filesystem::path>& logs) {
  std::vector<std::filesystem::path> dirs;
  for (const auto& log : logs) {
    dirs.push_back(log.parent_path() / ("start-" + log.stem().string()));
    std::filesystem::remove_all(dirs.back());
    MakeProgramFolder(dirs.back());
    std::filesystem::create_hard_link(log, dirs.back() / "record.dat");
  }
  std::vector<std::vector<double>> times(logs.size());
  for (int run = 0; run < 9; ++run) {
    for (std::size_t i = 0; i < logs.size(); ++i) {
      Program program(DUVLOG_PROGRAM, dirs[i]);
      times[i].push_back(Ms(program.WaitFor("RECORD'S", 30) - program.started()));
    }
  }
  std::vector<double> medians;
  for (std::size_t i = 0; i < logs.size(); ++i) {
    medians.push_back(Median(times[i]));
    std::filesystem::remove_all(dirs[i]);
  }
  return medians;
}

void ExecToTheFirstMainMenuFrame(benchmark::State& state) {
  constexpr double kLargeBesideEmpty = 1.25;
  constexpr double kEmptyLogMs = 50;
  const std::vector<long long> sizes = {0, 1'000'000, 10'000'000};
  std::vector<std::filesystem::path> logs;
  for (long long records : sizes) logs.push_back(LogOfSize(records));
  std::vector<double> ms;
  for (auto _ : state) ms = ExecToFirstFrameMs(logs);
  for (std::size_t i = 0; i < sizes.size(); ++i) state.counters[SizeLabel(sizes[i]) + "_ms"] = ms[i];
  Keep(state, {.bench = "startup_bench",
               .what = "exec to the first main-menu frame, empty log",
               .value = ms[0],
               .unit = "ms",
               .bound = Bound::AtMost,
               .limit = kEmptyLogMs,
               .beside = "median of nine starts"});
  for (std::size_t i = 1; i < sizes.size(); ++i) {
    char beside[96];
    std::snprintf(beside, sizeof beside, "%.1f ms beside %.1f ms on an empty log", ms[i], ms[0]);
    Keep(state, {.bench = "startup_bench",
                 .what = "exec to the first main-menu frame, " + SizeLabel(sizes[i]) + " records",
                 .value = ms[i] / ms[0],
                 .unit = "x an empty log",
                 .bound = Bound::AtMost,
                 .limit = kLargeBesideEmpty,
                 .beside = beside});
  }
}

BENCHMARK(ExecToTheFirstMainMenuFrame)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenLogAndFirstMainMenuFrame)->Arg(0)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(LargeBesideEmpty)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace duv::bench

DUV_BENCH_MAIN()
