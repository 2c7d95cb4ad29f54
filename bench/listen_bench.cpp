// duvlog-adif listen on a log of 1,000,000 contacts: from a QSO Logged datagram to its record made
// durable, the median and the worst of 1,000 contacts (target under 20 ms each; the check of repeats
// reads only what others added, never the whole log), beside the same at 10,000 records, which must
// cost about the same; then the real program sent a burst of 1,000 different contacts within one
// second, all of which must be logged.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_log.h"
#include "duvlog_adif/contact_listener.h"
#include "support/wsjtx_datagram.h"
#include "verdict.h"

namespace duv::bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kContacts = 1000;

std::string ContactDatagram(int i) {
  testing::QsoFields f;
  f.call = std::to_string(100000 + i);
  f.call.insert(f.call.begin(), 'K');
  f.on_ms = static_cast<std::uint32_t>(i % 86400) * 1000;
  return testing::QsoLoggedBytes(f);
}

std::filesystem::path CopyOf(const std::filesystem::path& log, const std::string& name) {
  const auto copy = log.parent_path() / name;
  std::filesystem::copy_file(log, copy, std::filesystem::copy_options::overwrite_existing);
  // On the disk before the clock starts, as a log in use is: else the first contact's sync would
  // carry the whole copy.
  const int fd = ::open(copy.c_str(), O_RDONLY);
  ::fsync(fd);
  ::close(fd);
  return copy;
}

struct Latency {
  double median_ms = 0, worst_ms = 0, start_ms = 0;
};

// Each contact taken on its own, as a lone datagram is: decoded, checked, appended, made durable.
Latency Measure(long long records) {
  const auto log = CopyOf(LogOfSize(records), "listen-" + std::to_string(records) + ".dat");
  std::ostringstream lines;
  const auto start = Clock::now();
  ListenedLog listened(log.string());
  ContactListener listener(listened, Zone::Utc, lines);
  Latency l;
  l.start_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  std::vector<double> ms;
  for (int i = 0; i < kContacts; ++i) {
    const std::string datagram = ContactDatagram(i);
    const auto before = Clock::now();
    listener.Take(datagram);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - before).count());
  }
  std::sort(ms.begin(), ms.end());
  l.median_ms = ms[ms.size() / 2];
  l.worst_ms = ms.back();
  if (listener.logged() != kContacts) std::fprintf(stderr, "only %lld logged\n", listener.logged());
  std::filesystem::remove(log);
  return l;
}

// The real program on a copy of the log, sent `kContacts` datagrams evenly within one second; how
// many it has logged once they have all come (at most 10 s later).
long long Burst(const std::filesystem::path& log) {
  const int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  inet_pton(AF_INET, "127.0.0.1", &at.sin_addr);
  ::bind(probe, reinterpret_cast<const sockaddr*>(&at), sizeof at);
  socklen_t size = sizeof at;
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&at), &size);
  ::close(probe);
  const std::string port = std::to_string(ntohs(at.sin_port));
  const auto out = log.parent_path() / "burst.out";
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::freopen(out.c_str(), "w", stdout);
    std::freopen(out.c_str(), "a", stderr);
    ::execl(DUVLOG_ADIF_BINARY, DUVLOG_ADIF_BINARY, "listen", "--log", log.c_str(), "--zone", "utc", "--udp",
            ("127.0.0.1:" + port).c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  auto says = [&](const char* text) {
    std::ifstream in(out);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return all.find(text) != std::string::npos;
  };
  const long long before = static_cast<long long>(std::filesystem::file_size(log) / kRecordSize);
  for (auto until = Clock::now() + std::chrono::seconds(30); !says("listening") && Clock::now() < until;)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  const auto first = Clock::now();
  for (int i = 0; i < kContacts; ++i) {
    std::this_thread::sleep_until(first + std::chrono::microseconds(1'000'000LL * i / kContacts));
    const std::string d = ContactDatagram(i);
    ::sendto(fd, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&at), sizeof at);
  }
  ::close(fd);
  long long logged = 0;
  for (auto until = Clock::now() + std::chrono::seconds(10); Clock::now() < until;) {
    logged = static_cast<long long>(std::filesystem::file_size(log) / kRecordSize) - before;
    if (logged >= kContacts) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return logged;
}

std::string Ms(double ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f ms", ms);
  return text;
}

}  // namespace
}  // namespace duv::bench

int main() {
  using namespace duv::bench;
  const Latency small = Measure(10'000);
  const Latency large = Measure(1'000'000);
  Report({.bench = "listen_bench",
          .what = "datagram to durable record, median of 1,000, 1M records",
          .value = large.median_ms,
          .unit = "ms",
          .bound = Bound::Under,
          .limit = 20,
          .beside = "10k records " + Ms(small.median_ms) + "; the log indexed once at start in " +
                    Ms(large.start_ms)});
  Report({.bench = "listen_bench",
          .what = "datagram to durable record, worst of 1,000, 1M records",
          .value = large.worst_ms,
          .unit = "ms",
          .bound = Bound::Under,
          .limit = 20,
          .beside = "10k records " + Ms(small.worst_ms)});
  // The check of repeats reads what others added, not the whole log: a contact at 1M records
  // costs about what it costs at 10k.
  Report({.bench = "listen_bench",
          .what = "median at 1M records over median at 10k",
          .value = large.median_ms / small.median_ms,
          .unit = "x",
          .bound = Bound::AtMost,
          .limit = 2,
          .beside = ""});
  const auto log = CopyOf(LogOfSize(1'000'000), "listen-burst.dat");
  Report({.bench = "listen_bench",
          .what = "burst of 1,000 different contacts in one second, 1M records",
          .value = static_cast<double>(Burst(log)),
          .unit = "logged",
          .bound = Bound::AtLeast,
          .limit = 1000,
          .beside = "sent evenly within the second"});
  std::filesystem::remove(log);
  return 0;
}
