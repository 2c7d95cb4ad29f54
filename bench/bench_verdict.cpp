// The scripts' side of verdict.h, and the summary table that ends `make bench`:
//
//   bench_verdict report BENCH WHAT VALUE UNIT BOUND LIMIT [BESIDE]   BOUND: <= < >=; VALUE may be "none"
//   bench_verdict table SUMMARY-FILE
//
// report prints the figure's line (and appends it to DUVLOG_BENCH_SUMMARY when set) and exits 0 in
// either verdict, so that a script goes on to its next figure; table exits 1 when any figure is over.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "verdict.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: bench_verdict report BENCH WHAT VALUE UNIT BOUND LIMIT [BESIDE]\n"
               "       bench_verdict table SUMMARY-FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using duv::bench::Bound;
  if (argc >= 2 && std::string_view(argv[1]) == "table" && argc == 3) {
    const auto figures = duv::bench::ReadSummary(argv[2]);
    std::printf("%s", duv::bench::SummaryTable(figures).c_str());
    for (const auto& f : figures)
      if (!duv::bench::IsWithin(f)) return 1;
    return 0;
  }
  if (argc < 8 || argc > 9 || std::string_view(argv[1]) != "report") return Usage();
  duv::bench::Figure f;
  f.bench = argv[2];
  f.what = argv[3];
  char* end = nullptr;
  f.value = std::strtod(argv[4], &end);
  if (end == argv[4] || *end != '\0') f.value = std::nan("");
  f.unit = argv[5];
  const std::string_view bound = argv[6];
  if (bound == "<=")
    f.bound = Bound::AtMost;
  else if (bound == "<")
    f.bound = Bound::Under;
  else if (bound == ">=")
    f.bound = Bound::AtLeast;
  else
    return Usage();
  f.limit = std::strtod(argv[7], &end);
  if (end == argv[7] || *end != '\0') return Usage();
  if (argc == 9) f.beside = argv[8];
  duv::bench::Report(f);
  return 0;
}
