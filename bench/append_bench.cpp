// Contacts added to one log by 1, 2 and 4 writers at once, each in a process of its own and each
// contact made durable on its own, against one writer as the logbook wrote before the log was
// shared (a record written at the count it kept, then fdatasync, no lock): the appends a second of
// all writers together, and how long a writer holds the tail lock. Every figure against a floor of
// the same run, on the disk the log is on, raced beside it in each of several rounds.
//
//   append_bench [FOLDER]     (default: a scratch folder under the system's temporary folder)
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "logstore/contact_record.h"
#include "logstore/owned_fd.h"
#include "logstore/shared_log.h"
#include "verdict.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kEach = 400;  // contacts each writer adds
constexpr int kRounds = 11;

duv::ContactRecord Contact(int writer, int i) {
  duv::ContactRecord record{};
  std::string bytes = "W";
  bytes.append(std::to_string(writer)).append("X").append(std::to_string(i));
  bytes.resize(duv::kRecordSize, ' ');
  bytes.copy(reinterpret_cast<char*>(&record), duv::kRecordSize);
  return record;
}

// The writer before the log was shared: counted once, each record written at the next number.
void AsBefore(const std::string& path, int writer) {
  const int fd = ::open(path.c_str(), O_RDWR);
  off_t at = ::lseek(fd, 0, SEEK_END) / 45 * 45;
  for (int i = 0; i < kEach; ++i, at += 45) {
    const duv::ContactRecord record = Contact(writer, i);
    if (::pwrite(fd, &record, sizeof record, at) != 45) ::_exit(4);
    ::fdatasync(fd);
  }
  ::close(fd);
}

// The shared append, one contact at a time; each hold of the tail, in microseconds, to `holds`.
void AsShared(const std::string& path, int writer, int holds) {
  duv::OwnedFd fd = duv::OwnedFd::Open(duv::PosixFiles(), path.c_str(), O_RDWR);
  if (duv::JoinSharing(duv::PosixFiles(), fd.get(), false).how != duv::Joined::How::kJoined) ::_exit(3);
  std::vector<long long> held;
  held.reserve(kEach);
  for (int i = 0; i < kEach; ++i) {
    const duv::ContactRecord record = Contact(writer, i);
    Clock::time_point locked{};
    duv::AppendOptions options;
    options.under_lock = [&](long long) { locked = Clock::now(); };
    if (duv::AppendRecords(duv::PosixFiles(), fd.get(), duv::LogWriter::kLogbook, std::span(&record, 1),
                           options)
            .error != 0)
      ::_exit(4);
    // From the size read under the lock to the call's return, which lets go of it.
    held.push_back(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - locked).count());
  }
  if (::write(holds, held.data(), held.size() * sizeof(long long)) < 0) ::_exit(5);
}

struct Run {
  double per_second = 0;
  std::vector<long long> holds;  // microseconds
};

// `writers` processes started together; their appends a second together.
Run Race(const std::filesystem::path& folder, int writers, bool shared) {
  const std::string path = (folder / "record.dat").string();
  std::filesystem::remove(path);
  ::close(::open(path.c_str(), O_RDWR | O_CREAT, 0644));
  int start[2], holds[2];
  if (::pipe(start) != 0 || ::pipe(holds) != 0) std::exit(1);
  std::vector<pid_t> children;
  for (int w = 0; w < writers; ++w) {
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(start[1]);
      ::close(holds[0]);
      char go;
      if (::read(start[0], &go, 1) < 0) ::_exit(2);
      if (shared)
        AsShared(path, w, holds[1]);
      else
        AsBefore(path, w);
      ::_exit(0);
    }
    children.push_back(child);
  }
  ::close(start[0]);
  ::close(holds[1]);
  const Clock::time_point begun = Clock::now();
  ::close(start[1]);
  Run run;
  long long hold = 0;
  while (::read(holds[0], &hold, sizeof hold) == sizeof hold) run.holds.push_back(hold);
  for (const pid_t child : children) ::waitpid(child, nullptr, 0);
  const double seconds = std::chrono::duration<double>(Clock::now() - begun).count();
  ::close(holds[0]);
  run.per_second = writers * kEach / seconds;
  return run;
}

double Percentile(std::vector<long long> values, double part) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return static_cast<double>(values[static_cast<std::size_t>(part * static_cast<double>(values.size() - 1))]);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t half = values.size() / 2;
  return values.size() % 2 == 1 ? values[half] : (values[half - 1] + values[half]) / 2;
}

double Mean(const std::vector<long long>& values) {
  double sum = 0;
  for (const long long v : values) sum += static_cast<double>(v);
  return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path folder = argc > 1
                                           ? std::filesystem::path(argv[1])
                                           : std::filesystem::temp_directory_path() / "duvlog-append-bench";
  std::filesystem::create_directories(folder);
  // A sync's speed drifts from one moment to the next on a disk others use as well, by more than the
  // shared append costs: each race is paired with a race of the writer before, run just before it or
  // just after it in turn, and a row's figure is the median of its rounds' ratios.
  constexpr std::array<int, 3> kWriters = {1, 2, 4};
  std::array<std::vector<double>, kWriters.size()> ratios;
  std::array<std::vector<double>, kWriters.size()> rates;
  std::array<std::vector<long long>, kWriters.size()> holds;
  std::vector<double> befores;
  for (int round = 0; round < kRounds; ++round) {
    for (std::size_t row = 0; row < kWriters.size(); ++row) {
      const bool before_first = (round + static_cast<int>(row)) % 2 == 0;
      double before = before_first ? Race(folder, 1, false).per_second : 0;
      const Run run = Race(folder, kWriters[row], true);
      if (!before_first) before = Race(folder, 1, false).per_second;
      befores.push_back(before);
      ratios[row].push_back(run.per_second / before);
      rates[row].push_back(run.per_second);
      holds[row].insert(holds[row].end(), run.holds.begin(), run.holds.end());
    }
  }
  std::printf("one writer as before the log was shared: %.0f appends/s (median of %zu, each made durable)\n",
              Median(befores), befores.size());
  for (std::size_t row = 0; row < kWriters.size(); ++row) {
    const int writers = kWriters[row];
    const auto [low, high] = std::minmax_element(ratios[row].begin(), ratios[row].end());
    char beside[160];
    std::snprintf(beside, sizeof beside, "median of %d rounds, %.3f-%.3f; %.0f appends/s against %.0f",
                  kRounds, *low, *high, Median(rates[row]), Median(befores));
    // Each append is a lock, a size read, a write and a sync: the sync dominates. The lock's four
    // calls and the size read cost some 6 us beside a sync of about 130 us on a local disk, and a
    // writer that finds the tail held waits without costing the one that holds it.
    duv::bench::Report({"append_bench",
                        std::to_string(writers) + (writers == 1 ? " writer" : " writers") +
                            ", appends a second of all together",
                        Median(ratios[row]), "x one writer before", duv::bench::Bound::AtLeast,
                        writers == 1 ? 0.8 : 0.9, beside});
    duv::bench::Report({"append_bench",
                        std::to_string(writers) + " writer(s): the tail lock held, 99th percentile",
                        Percentile(holds[row], 0.99) / 1000.0, "ms", duv::bench::Bound::AtMost, 20,
                        "median " + std::to_string(Percentile(holds[row], 0.5) / 1000.0) + " ms, mean " +
                            std::to_string(Mean(holds[row]) / 1000.0) + " ms"});
  }
  std::filesystem::remove_all(folder);
  return 0;
}
