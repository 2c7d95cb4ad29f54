// Start-up: OpenLog and the first main-menu frame, on an empty log and on a 1,000,000-record log.
// Time and memory must not grow with the log.
#include <benchmark/benchmark.h>

#include "bench_log.h"
#include "shell/main_menu.h"

namespace duv::bench {
namespace {

void OpenLogAndFirstMainMenuFrame(benchmark::State& state) {
  auto path = LogOfSize(state.range(0));
  long before = PeakResidentKiB();
  for (auto _ : state) {
    BenchStation station(path);
    station.keyboard.Type("9");  // the frame is drawn, then a wrong key ends the wait
    station.keyboard.idle_polls_allowed = 0;
    try {
      MainMenu(station.ctx);
    } catch (const ScriptExhausted&) {
    }
    benchmark::DoNotOptimize(station.display.frames);
  }
  state.counters["peak_rss_growth_KiB"] = static_cast<double>(PeakResidentKiB() - before);
}

BENCHMARK(OpenLogAndFirstMainMenuFrame)->Arg(0)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace duv::bench

BENCHMARK_MAIN();
