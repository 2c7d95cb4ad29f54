// duvlog-adif confirm, the real program, on a log of 1,000,000 contacts and a LoTW report of 100,000
// confirmations: its time beside `cp` of the same two files (the floor: both read and written once),
// and its peak resident memory. The log is kept in New York time, so every candidate's date and time
// goes through the zone's rules; each run starts from the log with no marks set.
//
// Targets: within 30 times the floor, and under 100 MiB at its peak.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/text.h"
#include "station/contact_time.h"
#include "verdict.h"

namespace duv::bench {
namespace {

constexpr long long kContacts = 1'000'000;
constexpr long long kEveryNth = 10;  // the contacts the report confirms
constexpr long long kCallsigns = kContacts / 5;
constexpr double kTargetTimesFloor = 30;
constexpr double kTargetPeakMib = 100;

struct Files {
  std::filesystem::path dir, log, pristine, report;
};

std::string Adi(std::string_view name, std::string_view value) {
  std::string field(1, '<');
  field.append(name).append(":").append(std::to_string(value.size())).append(">").append(value);
  return field;
}

std::string Callsign(long long id) {
  std::string call = "K";
  for (long long n = id; n > 0 || call.size() < 4; n /= 26) call += static_cast<char>('A' + n % 26);
  return call;
}

// Five contacts a callsign, days apart; bands and modes in turn.
const Files& MadeOnce() {
  static Files files = [] {
    Files f;
    f.dir = std::filesystem::temp_directory_path() / ("duvlog-confirm-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(f.dir);
    f.log = f.dir / "record.dat";
    f.pristine = f.dir / "pristine.dat";
    f.report = f.dir / "lotwreport.adi";
    struct Band {
      const char *mhz, *band;
    };
    const Band bands[] = {{"14.074", "20M"}, {"7.074", "40M"}, {"21.074", "15M"}, {"3.573", "80M"}};
    const char* modes[] = {"FT8", "CW", "SSB"};
    std::string log, report = "LoTW report\n" + Adi("PROGRAMID", "LoTW") + "\n<eoh>\n";
    log.reserve(static_cast<std::size_t>(kContacts) * 45);
    for (long long i = 0; i < kContacts; ++i) {
      const Moment local{{2020 + static_cast<int>(i % 5), 1 + static_cast<int>(i / kCallsigns % 12),
                          1 + static_cast<int>(i % 28)},
                         {static_cast<int>(i % 24), static_cast<int>(i / 24 % 60), static_cast<int>(i % 60)}};
      const Band& band = bands[i % 4];
      const char* mode = modes[i % 3];
      const std::string call = Callsign(i % kCallsigns);
      log += FitText(call, 10) + FitText("FN31", 5) + LogDateText(local.date) + LogTimeText(local.time) +
             FitText(band.mhz, 7) + FitText(mode, 4) + (i % 7 == 0 ? "E" : " ");
      if (i % kEveryNth != 0) continue;
      const Moment utc = LocalToUtc(local);
      report += Adi("CALL", call) + Adi("BAND", band.band) + Adi("MODE", mode) +
                Adi("QSO_DATE", AdifDateText(utc.date)) + Adi("TIME_ON", AdifTimeText(utc.time)) +
                Adi("QSL_RCVD", "Y") + Adi("QSLRDATE", "20250101") + "<eor>\n";
    }
    report += "<APP_LoTW_EOF>\n";
    std::ofstream(f.pristine, std::ios::binary) << log;
    std::ofstream(f.report, std::ios::binary) << report;
    return f;
  }();
  return files;
}

// A program run to its end with its output thrown away: seconds from fork to exit, its peak resident
// memory in MiB, and its exit status.
struct Ran {
  double seconds = 0, peak_mib = 0;
  int status = -1;
};

Ran RunProgram(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Ran ran;
  ran.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ran.peak_mib = static_cast<double>(usage.ru_maxrss) / 1024;  // ru_maxrss is in KiB
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return ran;
}

// Seconds to `cp` both files once, the best of three.
double CopyFloor(const Files& f) {
  double best = 1e9;
  for (int pass = 0; pass < 3; ++pass) {
    double seconds = 0;
    for (const auto& path : {f.pristine, f.report})
      seconds += RunProgram({"cp", path.string(), (f.dir / "copy").string()}).seconds;
    best = std::min(best, seconds);
  }
  std::filesystem::remove(f.dir / "copy");
  return best;
}

void ConfirmLotwReport(benchmark::State& state) {
  setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
  const Files& f = MadeOnce();
  const std::vector<std::string> args = {DUVLOG_ADIF_BINARY, "confirm", f.report.string(), "--log",
                                         f.log.string()};
  double seconds = 0, peak_mib = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::copy_file(f.pristine, f.log, std::filesystem::copy_options::overwrite_existing);
    state.ResumeTiming();
    const Ran ran = RunProgram(args);
    if (ran.status != 0) state.SkipWithError("duvlog-adif confirm failed");
    seconds += ran.seconds;
    peak_mib = std::max(peak_mib, ran.peak_mib);
  }
  const double floor = CopyFloor(f);
  const double mean = seconds / static_cast<double>(state.iterations());
  const double times_floor = mean / floor;
  state.counters["seconds"] = mean;
  state.counters["cp_seconds"] = floor;
  state.counters["times_cp"] = times_floor;
  state.counters["peak_MiB"] = peak_mib;
  char beside[96];
  std::snprintf(beside, sizeof beside, "%.3f s, cp of both files %.3f s", mean, floor);
  Keep(state, {"confirm_bench", "confirm, 1M-contact log, 100k-record LoTW report", times_floor, "x cp",
               Bound::AtMost, kTargetTimesFloor, beside});
  Keep(state, {"confirm_bench", "confirm's peak memory, 1M log, 100k report", peak_mib, "MiB", Bound::Under,
               kTargetPeakMib, ""});
  std::filesystem::remove_all(f.dir);
}

BENCHMARK(ConfirmLotwReport)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace duv::bench

DUV_BENCH_MAIN();
