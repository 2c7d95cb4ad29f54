// Every benchmark's figures in one form: the figure, its target and the verdict on one line, and the
// same line kept for the summary table that ends `make bench`. A line reads
//
//   scan_bench  callsign matching nothing, 1M records       1.12 x read loop  target <= 1.5   within
//
// and a run's lines go, besides standard output, to the file DUVLOG_BENCH_SUMMARY names (when it is
// set), one tab-separated line each, which `bench_verdict table FILE` prints as one table. Scripts
// report through the same code: `bench_verdict report ...` (bench/verdict.sh).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace benchmark {
class State;
}

namespace duv::bench {

// How the figure must stand to its limit.
enum class Bound { AtMost, Under, AtLeast };

struct Figure {
  std::string bench;  // the benchmark program or script, "scan_bench"
  std::string what;   // what was measured, with its size: "callsign matching nothing, 1M records"
  double value = 0;   // NaN: the figure could not be measured, which is never within
  std::string unit;   // "ms", "x read loop", "KiB", "%"
  Bound bound = Bound::AtMost;
  double limit = 0;
  std::string beside;  // the floors or parts the figure came from, printed after the verdict
};

bool IsWithin(const Figure& figure);
// "within" or "over".
std::string_view VerdictWord(const Figure& figure);
// The one line printed for a figure, without its newline.
std::string FigureLine(const Figure& figure);
// Prints the figure's line on standard output and appends it to the summary file when
// DUVLOG_BENCH_SUMMARY is set. Returns whether the figure is within its target.
bool Report(const Figure& figure);

// For a Google Benchmark function, which the library may call several times while it settles on a
// number of iterations: the figure is kept (the last one under its `what` wins), shown in the
// benchmark's row as its label, and reported once by ReportKept after every benchmark has run.
void Keep(benchmark::State& state, Figure figure);
// Reports every kept figure, in the order first kept.
void ReportKept();

// A summary file's lines read back; a line that is not one of ours is left out.
std::vector<Figure> ReadSummary(const std::string& path);
// The Markdown table of a run's figures, with the count within and over.
std::string SummaryTable(const std::vector<Figure>& figures);

// Sizes as the tables write them: 100k, 1M, 10M.
std::string SizeLabel(long long records);

}  // namespace duv::bench

// In place of BENCHMARK_MAIN: the benchmarks run, then their kept figures are reported.
#define DUV_BENCH_MAIN()                                                \
  int main(int argc, char** argv) {                                     \
    ::benchmark::Initialize(&argc, argv);                               \
    if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1; \
    ::benchmark::RunSpecifiedBenchmarks();                              \
    ::benchmark::Shutdown();                                            \
    ::duv::bench::ReportKept();                                         \
    return 0;                                                           \
  }
