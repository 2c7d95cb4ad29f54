/*
 * Turns measured figures into verdicts against their targets, prints them, and carries them
 * between programs in a tab-separated summary file. Keep stores figures in one process-wide,
 * locked list while benchmarks run, and ReportKept later passes each to Report, which prints a
 * line and may append a row to the file. ReadSummary parses such rows back into figures for
 * SummaryTable. The verdict is worked out afresh from value, bound and limit wherever it is
 * needed, so the writer and the reader of the file must agree on field order and bound signs.
 */
#include "verdict.h"

#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace duv::bench {
namespace {

// Three significant figures or so, never an exponent: 0.412, 8.62, 45.1, 1234.
std::string Number(double value) {
  if (std::isnan(value)) return "none";
  char text[64];
  const double size = std::fabs(value);
  // Whole numbers print without decimals, so a limit of 50 reads "50" and not "50.0".
  if (value == std::round(value) && size < 1e15) {
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
  }
  // The magnitude picks the decimals: 1234.6 gives "1235", 45.12 gives "45.1" and 8.617 gives
  // "8.62".
  std::snprintf(text, sizeof text, size >= 100 ? "%.0f" : size >= 10 ? "%.1f" : "%.3g", value);
  return text;
}

std::string_view BoundText(Bound bound) {
  switch (bound) {
    case Bound::AtMost:
      return "<=";
    case Bound::Under:
      return "<";
    case Bound::AtLeast:
      return ">=";
  }
  return "?";
}

// Tabs and line ends would break the summary file's lines.
std::string Flat(std::string_view text) {
  std::string flat(text);
  std::replace_if(
      flat.begin(), flat.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
  return flat;
}

std::string TargetText(const Figure& f) { return std::string(BoundText(f.bound)) + " " + Number(f.limit); }

struct Kept {
  std::mutex lock;
  std::vector<Figure> figures;
};

// Built on the first call; callers must hold its lock while they touch the figures.
Kept& KeptFigures() {
  static Kept kept;
  return kept;
}

// Counts the CPUs this process may be scheduled on, which can be fewer than the machine has; 0
// when the mask cannot be read.
int CoresToRunOn() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

}  // namespace

bool IsWithin(const Figure& f) {
  if (std::isnan(f.value)) return false;
  switch (f.bound) {
    case Bound::AtMost:
      return f.value <= f.limit;
    case Bound::Under:
      return f.value < f.limit;
    case Bound::AtLeast:
      return f.value >= f.limit;
  }
  return false;
}

// "over" means any miss, so an AtLeast figure that falls short and a NaN get it too.
std::string_view VerdictWord(const Figure& f) { return IsWithin(f) ? "within" : "over"; }

std::string FigureLine(const Figure& f) {
  char line[512];
  // The widths are minimums: a longer name pushes the later columns right. Text past the buffer is
  // cut, which is why the unbounded `beside` is appended to the string afterwards.
  std::snprintf(line, sizeof line, "%-14s %-52s %8s %-16s target %-8s %s", f.bench.c_str(), f.what.c_str(),
                Number(f.value).c_str(), f.unit.c_str(), TargetText(f).c_str(), VerdictWord(f).data());
  std::string text = line;
  if (!f.beside.empty()) text.append("  (").append(f.beside).append(")");
  return text;
}

bool Report(const Figure& f) {
  std::printf("%s\n", FigureLine(f).c_str());
  std::fflush(stdout);
  if (const char* path = std::getenv("DUVLOG_BENCH_SUMMARY"); path != nullptr && *path != '\0') {
    std::ofstream out(path, std::ios::app);
    char value[64];
    // Seventeen significant digits bring the same double back. Number's rounding would turn 1.2504
    // into 1.25 and flip the verdict against a limit of 1.25.
    std::snprintf(value, sizeof value, "%.17g", f.value);
    char limit[64];
    std::snprintf(limit, sizeof limit, "%.17g", f.limit);
    out << Flat(f.bench) << '\t' << Flat(f.what) << '\t' << value << '\t' << Flat(f.unit) << '\t'
        << BoundText(f.bound) << '\t' << limit << '\t' << VerdictWord(f) << '\t' << Flat(f.beside) << '\n';
    if (!out) std::fprintf(stderr, "cannot append to the benchmark summary %s\n", path);
  }
  return IsWithin(f);
}

void Keep(benchmark::State& state, Figure figure) {
  // The label is built before the figure is moved into the list below.
  state.SetLabel(std::string(VerdictWord(figure)) + " (" + Number(figure.value) + " " + figure.unit +
                 ", target " + TargetText(figure) + ")");
  Kept& kept = KeptFigures();
  const std::lock_guard<std::mutex> hold(kept.lock);
  // A repeated figure overwrites its earlier entry in place, which keeps the order of first
  // keeping.
  auto same = std::find_if(kept.figures.begin(), kept.figures.end(),
                           [&](const Figure& f) { return f.bench == figure.bench && f.what == figure.what; });
  if (same != kept.figures.end())
    *same = std::move(figure);
  else
    kept.figures.push_back(std::move(figure));
}

void ReportKept() {
  Kept& kept = KeptFigures();
  const std::lock_guard<std::mutex> hold(kept.lock);
  if (kept.figures.empty()) return;
  std::printf("\nTargets\n");
  for (const Figure& f : kept.figures) Report(f);
}

std::vector<Figure> ReadSummary(const std::string& path) {
  std::vector<Figure> figures;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::istringstream parts(line);
    for (std::string field; std::getline(parts, field, '\t');) fields.push_back(field);
    // An empty `beside` leaves a trailing tab, after which getline yields no eighth field, so
    // seven fields are a full row.
    if (fields.size() < 7) continue;
    Figure f;
    f.bench = fields[0];
    f.what = fields[1];
    f.value = std::strtod(fields[2].c_str(), nullptr);
    f.unit = fields[3];
    // These signs must match BoundText; a row with any other is dropped.
    if (fields[4] == "<=")
      f.bound = Bound::AtMost;
    else if (fields[4] == "<")
      f.bound = Bound::Under;
    else if (fields[4] == ">=")
      f.bound = Bound::AtLeast;
    else
      continue;
    f.limit = std::strtod(fields[5].c_str(), nullptr);
    if (fields.size() > 7) f.beside = fields[7];
    figures.push_back(std::move(f));
  }
  return figures;
}

std::string SummaryTable(const std::vector<Figure>& figures) {
  // Appended part by part: the optimiser warns of overlapping copies in chains of string operator+.
  std::string table = "Every target of this run, on ";
  table.append(std::to_string(CoresToRunOn())).append(" cores\n\n");
  table.append("| benchmark | figure | measured | target | verdict |\n|---|---|---|---|---|\n");
  std::size_t within = 0;
  for (const Figure& f : figures) {
    within += IsWithin(f) ? 1 : 0;
    table.append("| ").append(f.bench).append(" | ").append(f.what).append(" | ").append(Number(f.value));
    table.append(" ").append(f.unit).append(" | ").append(TargetText(f)).append(" | ");
    table.append(VerdictWord(f)).append(" |\n");
  }
  table.append("\n").append(std::to_string(within)).append(" within, ");
  table.append(std::to_string(figures.size() - within)).append(" over\n");
  return table;
}

std::string SizeLabel(long long records) {
  // Only exact multiples are shortened: 1,000,000 gives "1M", 1,500,000 gives "1500k" and 1,234
  // stays "1234".
  if (records >= 1'000'000 && records % 1'000'000 == 0) return std::to_string(records / 1'000'000) + "M";
  if (records >= 1'000 && records % 1'000 == 0) return std::to_string(records / 1'000) + "k";
  return std::to_string(records);
}

}  // namespace duv::bench
