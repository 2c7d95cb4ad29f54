// Key to frame, through a pseudo-terminal: the real program in an 80x25 pty on a log of varied
// callsigns and grids, and the time from the key's write to the frame that answers it, the median
// of five, for the scans that read the whole log. Beside them in the same run, the floors: `cat`
// of the same log to /dev/null and a read loop of it in this process, warm (the log was just
// written, so it is in the page cache); ratios are to the read loop.
//
//   key_to_frame PATH-TO-DUVLOG [RECORDS ...]        (default: 100000 1000000 10000000)
//
// Targets at 1,000,000 records: "End of Search" within 16 ms, and the grid check's scan of the log
// (which runs while its first tone sounds, so the answer itself comes at the tone's end) within 16
// ms of the key; at 10,000,000 records within 100 ms; the worked-before line (the logbook runs with
// it on) within 16 ms at 1M, and within 1.5 times `cat` of the log at each size. Prints a Markdown
// table, then each target's figure and verdict (verdict.h). A new row is one more field of Row,
// measured in Measure, and one more Line.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "floors.h"
#include "pty_program.h"
#include "verdict.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kRuns = 5;

using duv::bench::Median;
using duv::bench::Ms;
using duv::bench::Program;

// A log of `records` varied contacts: callsigns of one to two letters, a digit and one to three
// letters (never a Q), grids AA00 to RR99. Record 1 is Q9FIRST (the editor's one match) and the
// record in the middle Q9MIDDLE (the callsign search's).
void WriteLog(const fs::path& path, long long records) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::string chunk;
  unsigned long long seed = 0x9E3779B97F4A7C15ULL;
  auto next = [&seed](unsigned n) {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return static_cast<unsigned>(seed % n);
  };
  const char* letters = "ABCDEFGHIJKLMNOPRSTUVWXYZ";  // no Q
  const char* modes[] = {"SSB ", "CW  ", "FT8 ", "RTTY", "FM  "};
  for (long long i = 1; i <= records; ++i) {
    std::string call;
    if (i == 1) {
      call = "Q9FIRST";
    } else if (i == records / 2 + 1) {
      call = "Q9MIDDLE";
    } else {
      call += "KWNAGFDEIJ"[next(10)];
      if (next(2) != 0) call += letters[next(25)];
      call += static_cast<char>('0' + next(10));
      for (unsigned k = 0, n = 1 + next(3); k < n; ++k) call += letters[next(25)];
    }
    call.resize(10, ' ');
    std::string grid{static_cast<char>('A' + next(18)), static_cast<char>('A' + next(18)),
                     static_cast<char>('0' + next(10)), static_cast<char>('0' + next(10)), ' '};
    // The MHz as a radio fills it in, to 100 Hz within a band's first 50 kHz: tens of thousands
    // of distinct texts, as a log of many sessions holds.
    static constexpr unsigned kBandStartsKhz[] = {1800, 3500, 7000, 10100, 14000, 18068, 21000, 24890, 28000};
    char mhz[16];
    const unsigned khz = kBandStartsKhz[next(std::size(kBandStartsKhz))];
    std::snprintf(mhz, sizeof mhz, "%u.%04u", khz / 1000, (khz % 1000) * 10 + next(500));
    char rest[31];
    std::snprintf(rest, sizeof rest, "%02u-%02u-20%02u%02u:%02u:%02u%-7.7s%s%c", 1 + next(12), 1 + next(28),
                  10 + next(16), next(24), next(60), next(60), mhz, modes[next(5)], next(3) != 0 ? 'Y' : 'N');
    chunk += call;
    chunk += grid;
    chunk.append(rest, 30);
    if (chunk.size() >= (1u << 20)) {
      out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      chunk.clear();
    }
  }
  out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// A floor of the log, in ms: the median of five after one to warm.
double FloorMs(double (*once_s)(const fs::path&), const fs::path& log) {
  once_s(log);
  std::vector<double> times;
  times.reserve(kRuns);
  for (int i = 0; i < kRuns; ++i) times.push_back(1000.0 * once_s(log));
  return Median(times);
}

struct Row {
  double no_match = 0;       // callsign matching nothing, Enter to "End of Search"
  double middle_match = 0;   // callsign matching the middle record, Enter to the first byte
  double grid = 0;           // grid never worked, Enter to the answer
  double grid_scan = 0;      // the same, Enter to the scan's last read of the log
  double editor = 0;         // editor, N past the last match to "END OF LIST"
  double worked_before = 0;  // worked-before on, Enter on a callsign of the log to its line
  double cat = 0;            // the floors, warm: cat of the log
  double read_loop = 0;      // and a read loop of it in this process
};

// One line of the table: a figure of each size, its ratio to the read loop where it reads the log
// while the operator waits, and its targets in ms (0: none) at 1M and at 10M records.
struct Line {
  const char* what;
  double Row::*figure;
  bool ratio;
  double target_1m_ms, target_10m_ms;
};

constexpr Line kLines[] = {
    {"callsign that matches nothing -> \"End of Search\"", &Row::no_match, true, 16, 100},
    {"callsign matching one record in the middle -> first byte", &Row::middle_match, true, 0, 0},
    {"grid square never worked -> the answer", &Row::grid, false, 0, 0},
    {"grid square never worked -> the scan's last read", &Row::grid_scan, true, 16, 100},
    {"editor, N past the last match -> end", &Row::editor, true, 0, 0},
    {"worked before: Enter on the callsign -> its line", &Row::worked_before, true, 16, 0},
    {"floor: `cat record.dat > /dev/null`", &Row::cat, false, 0, 0},
    {"floor: a read loop of record.dat in this process", &Row::read_loop, false, 0, 0},
};

// Types `text`, lets its echo pass, and marks: what comes next answers the key sent after it.
void TypeThenMark(Program& p, const std::string& text) {
  if (!text.empty()) p.Send(text);
  p.Settle();
  p.Mark();
}

Row Measure(const fs::path& binary, const fs::path& dir) {
  Row row;
  Program p(binary, dir);
  p.WaitFor("RECORD'S", 30);
  p.Settle(200);
  std::vector<double> no_match, middle, grid, grid_scan, editor;
  const long long log_bytes = static_cast<long long>(fs::file_size(dir / "record.dat"));

  p.Mark();
  p.Send("2");
  p.WaitFor("FOUND");
  for (int run = 0; run < kRuns; ++run) {
    TypeThenMark(p, "QQQQQQ");
    const auto key = p.Send("\r");
    no_match.push_back(Ms(p.WaitFor("Search....") - key));
    p.WaitFor("(Y/N)?");
    TypeThenMark(p, "Y");
    p.Send("\r");
    p.WaitFor("FOUND");
  }
  for (int run = 0; run < kRuns; ++run) {
    TypeThenMark(p, "Q9MID");
    const auto key = p.Send("\r");
    middle.push_back(Ms(p.FirstByte() - key));
    p.WaitFor("continue...");
    p.Settle();
    p.Mark();
    p.Send(" ");
    p.WaitFor("(Y/N)?");
    TypeThenMark(p, run + 1 < kRuns ? "Y" : "N");
    p.Send("\r");
    p.WaitFor(run + 1 < kRuns ? "FOUND" : "RECORD'S");
  }
  p.Settle(200);

  p.Mark();
  p.Send("3");
  p.WaitFor("WORKED");
  for (int run = 0; run < kRuns; ++run) {
    TypeThenMark(p, "ZZ99");
    // The answer waits for the end of the first tone (one tick, 1/18.2 s), which the scan runs
    // under: the scan itself is timed by the program's reads, to the one that brings in the last
    // of the log.
    const long long before = p.BytesRead();
    const auto key = p.Send("\r");
    grid_scan.push_back(Ms(p.WhenBytesRead(before + log_bytes) - key));
    const auto answer = p.WaitFor("search");
    grid.push_back(Ms(answer - key));
    p.WaitFor("(Y/N)?");
    TypeThenMark(p, run + 1 < kRuns ? "Y" : "N");
    p.Send("\r");
    // The next key screen only changes what the question covered: its prompt is not sent again.
    if (run + 1 < kRuns)
      p.Settle(300);
    else
      p.WaitFor("RECORD'S");
  }
  p.Settle(200);

  for (int run = 0; run < kRuns; ++run) {
    p.Mark();
    p.Send("1");
    p.WaitFor("Existing");
    p.Mark();
    p.Send("2");
    p.WaitFor("WHAT CALLSIGN");
    TypeThenMark(p, "Q9FIRST");
    p.Send("\r");
    p.WaitFor("e'X'it");
    TypeThenMark(p, "");
    const auto key = p.Send("N");
    editor.push_back(Ms(p.WaitFor("LIST****") - key));
    p.WaitFor("RECORD'S");
    p.Settle(200);
    p.Mark();
  }

  // The new-contact form with worked-before on: K1ABC, a United States call, so that the country
  // of every record is asked, and many are of the same country. The form is then answered through,
  // each run adding one record.
  std::vector<double> worked;
  for (int run = 0; run < kRuns; ++run) {
    p.Mark();
    p.Send("1");
    p.WaitFor("Existing");
    p.Mark();
    p.Send("1");
    p.WaitFor("Call Sign");
    TypeThenMark(p, "K1ABC");
    const auto key = p.Send("\r");
    worked.push_back(Ms(p.WaitFor("United States of America:") - key));
    p.WaitFor("Grid Square");
    // Enter on each prompt left, then on the mark: the next prompt, or the menu.
    for (const char* next : {"ENTER FOR", "ENTER FOR", "Mhz", "Mode", "CONFIRMED", "RECORD'S"}) {
      p.Settle();
      p.Mark();
      p.Send("\r");
      p.WaitFor(next);
    }
    p.Settle(200);
  }
  p.Send("5");

  row.worked_before = Median(worked);
  row.no_match = Median(no_match);
  row.middle_match = Median(middle);
  row.grid = Median(grid);
  row.grid_scan = Median(grid_scan);
  row.editor = Median(editor);
  row.cat = FloorMs(duv::bench::CatOnceSeconds, dir / "record.dat");
  row.read_loop =
      FloorMs([](const fs::path& log) { return duv::bench::ReadLoopOnceSeconds(log); }, dir / "record.dat");
  return row;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: key_to_frame PATH-TO-DUVLOG [RECORDS ...]\n");
    return 2;
  }
  const fs::path binary = fs::absolute(argv[1]);
  std::vector<long long> sizes;
  for (int i = 2; i < argc; ++i) sizes.push_back(std::atoll(argv[i]));
  if (sizes.empty()) sizes = {100'000, 1'000'000, 10'000'000};

  const fs::path dir = fs::temp_directory_path() / ("duvlog-keys-" + std::to_string(getpid()));
  duv::bench::MakeProgramFolder(dir);
  fs::create_directories(dir / "config" / "duvlog");
  std::ofstream(dir / "config" / "duvlog" / "duvlog.conf") << "worked-before = on\n";
  std::map<long long, Row> rows;
  int status = 0;
  try {
    for (long long records : sizes) {
      std::fprintf(stderr, "%lld records ...\n", records);
      WriteLog(dir / "record.dat", records);
      rows[records] = Measure(binary, dir);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "key_to_frame: %s\n", e.what());
    status = 1;
  }
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  if (status != 0) return status;

  std::printf("Key to frame through a pty, real program, median of %d, ms (times the read loop)\n\n", kRuns);
  std::printf("| key |");
  for (long long n : sizes) std::printf(" %s |", duv::bench::SizeLabel(n).c_str());
  std::printf("\n|---|");
  for (std::size_t i = 0; i < sizes.size(); ++i) std::printf("---|");
  std::printf("\n");
  for (const Line& line : kLines) {
    std::printf("| %s |", line.what);
    for (long long n : sizes) {
      const Row& r = rows[n];
      if (line.ratio)
        std::printf(" %.1f (%.2f) |", r.*line.figure, r.*line.figure / r.read_loop);
      else
        std::printf(" %.1f |", r.*line.figure);
    }
    std::printf("\n");
  }
  std::printf("\n");
  for (const Line& line : kLines) {
    for (long long n : sizes) {
      const double target = n == 1'000'000 ? line.target_1m_ms : n == 10'000'000 ? line.target_10m_ms : 0;
      if (target == 0) continue;
      const Row& r = rows[n];
      char beside[128];
      std::snprintf(beside, sizeof beside, "cat %.2f ms, read loop %.2f ms", r.cat, r.read_loop);
      std::string what = line.what;
      what.erase(0, what.find_first_not_of(' '));
      duv::bench::Report({.bench = "key_to_frame",
                          .what = what + ", " + duv::bench::SizeLabel(n),
                          .value = r.*line.figure,
                          .unit = "ms",
                          .bound = duv::bench::Bound::AtMost,
                          .limit = target,
                          .beside = beside});
    }
  }
  // The worked-before line's second target: within 1.5 times `cat` of the same log, at each size (at
  // 100k, `cat`'s own start is most of its time).
  for (long long n : sizes) {
    const Row& r = rows[n];
    char beside[64];
    std::snprintf(beside, sizeof beside, "%.2f times cat", r.worked_before / r.cat);
    duv::bench::Report({.bench = "key_to_frame",
                        .what = "worked before: Enter on the callsign -> its line, against 1.5 x cat, " +
                                duv::bench::SizeLabel(n),
                        .value = r.worked_before,
                        .unit = "ms",
                        .bound = duv::bench::Bound::AtMost,
                        .limit = 1.5 * r.cat,
                        .beside = beside});
  }
  return 0;
}
