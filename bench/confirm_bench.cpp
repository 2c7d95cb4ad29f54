// duvlog-adif confirm on a log of 1,000,000 contacts and a LoTW report of 100,000 confirmations, in
// seconds, beside the floor of reading the two files sequentially in 64 KiB blocks, and how many
// times that floor the whole run takes. The log is kept in New York time, so every candidate's
// date and time goes through the zone's rules; each run starts from the log with no marks set.
// Beside the time, the run's peak memory: one more run in a child process of its own, whose
// maximum resident set, less what it held from this process when it began, is the run's (target:
// under 100 MiB).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/text.h"
#include "duvlog_adif/adif_command.h"
#include "station/contact_time.h"
#include "verdict.h"

namespace duv::bench {
namespace {

constexpr long long kContacts = 1'000'000;
constexpr long long kEveryNth = 10;  // the contacts the report confirms
constexpr long long kCallsigns = kContacts / 5;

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

// Seconds to read both files once, the best of three.
double ReadingFloor(const Files& f) {
  std::vector<char> block(64 * 1024);
  double best = 1e9;
  for (int pass = 0; pass < 3; ++pass) {
    const auto start = std::chrono::steady_clock::now();
    for (const auto& path : {f.pristine, f.report}) {
      const int fd = ::open(path.c_str(), O_RDONLY);
      off_t offset = 0;
      for (ssize_t got; (got = ::pread(fd, block.data(), block.size(), offset)) > 0;) offset += got;
      ::close(fd);
    }
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// This process's resident set now, in KiB.
long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// One run of `args` in a child process: the most memory it held beyond what it began with, in KiB
// (-1 when the run failed).
long PeakOfOneRun(const std::vector<std::string>& args) {
  const long at_fork = ResidentKiB();
  const pid_t pid = fork();
  if (pid == 0) {
    std::ostringstream out, err;
    _exit(RunAdifCommand(args, out, err) == 0 ? 0 : 1);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  return usage.ru_maxrss - at_fork;
}

void ConfirmLotwReport(benchmark::State& state) {
  setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
  tzset();
  const Files& f = MadeOnce();
  const std::vector<std::string> args = {"confirm", f.report.string(), "--log", f.log.string()};
  double seconds = 0;
  std::string account;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::copy_file(f.pristine, f.log, std::filesystem::copy_options::overwrite_existing);
    std::ostringstream out, err;
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const int status = RunAdifCommand(args, out, err);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status != 0) state.SkipWithError(err.str().c_str());
    account = out.str().substr(0, out.str().find('\n', out.str().find('\n') + 1));
  }
  const double floor = ReadingFloor(f);
  std::filesystem::copy_file(f.pristine, f.log, std::filesystem::copy_options::overwrite_existing);
  const long peak_kib = PeakOfOneRun(args);
  state.counters["peak_KiB"] = static_cast<double>(peak_kib);
  Keep(state, {.bench = "confirm_bench",
               .what = "confirm's peak memory, 1M log and 100k report",
               .value = peak_kib < 0 ? std::nan("") : static_cast<double>(peak_kib),
               .unit = "KiB",
               .bound = Bound::Under,
               .limit = 100 * 1024,
               .beside = account.substr(account.find('\n') + 1)});
  state.counters["seconds"] = seconds / static_cast<double>(state.iterations());
  state.counters["floor_seconds"] = floor;
  state.counters["times_floor"] = seconds / static_cast<double>(state.iterations()) / floor;
  std::filesystem::remove_all(f.dir);
}

BENCHMARK(ConfirmLotwReport)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace duv::bench

DUV_BENCH_MAIN()
