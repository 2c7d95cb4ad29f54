// The floors the benchmarks measure against, both in the same run as the figure: `cat` of a file to
// /dev/null (fork to exit, so it carries cat's own start, about a millisecond), and the plainer one
// every ratio is taken to, a loop in this process reading the file with pread into a page-aligned
// block of the read-ahead's size.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace duv::bench {

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double CatOnceSeconds(const std::filesystem::path& file) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    execlp("cat", "cat", file.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return SecondsSince(start);
}

// Seconds to read the whole file once, 512 KiB at a time into a block that starts on a page, or
// `page_offset` bytes into one (to show what a misplaced block costs).
inline double ReadLoopOnceSeconds(const std::filesystem::path& file, std::size_t page_offset = 0) {
  constexpr std::size_t kBlock = std::size_t{512} * 1024;
  constexpr std::size_t kPage = 4096;
  struct Free {
    void operator()(char* p) const { std::free(p); }
  };
  static const std::unique_ptr<char, Free> block(
      static_cast<char*>(std::aligned_alloc(kPage, kBlock + kPage)));
  char* into = block.get() + page_offset % kPage;
  const auto start = std::chrono::steady_clock::now();
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + file.string());
  off_t at = 0;
  for (ssize_t got; (got = ::pread(fd, into, kBlock, at)) > 0;) at += got;
  ::close(fd);
  return SecondsSince(start);
}

// The best of `passes` runs of `once()`, with `before()` (a sweep of the caches, or nothing) ahead
// of each.
template <typename Once, typename Before>
double BestOf(int passes, Once once, Before before) {
  double best = 1e9;
  for (int pass = 0; pass < passes; ++pass) {
    before();
    best = std::min(best, once());
  }
  return best;
}

template <typename Once>
double BestOf(int passes, Once once) {
  return BestOf(passes, once, [] {});
}

// Both floors of one file, the best of `passes` each, in seconds.
struct Floors {
  double cat = 0;
  double read_loop = 0;
};

template <typename Before>
Floors FloorsOf(const std::filesystem::path& file, int passes, Before before) {
  Floors floors;
  floors.cat = BestOf(
      passes, [&] { return CatOnceSeconds(file); }, before);
  floors.read_loop = BestOf(
      passes, [&] { return ReadLoopOnceSeconds(file); }, before);
  return floors;
}

inline Floors FloorsOf(const std::filesystem::path& file, int passes) {
  return FloorsOf(file, passes, [] {});
}

// "cat 9.12 ms, read loop 5.20 ms": the floors as a figure's line shows them beside it.
inline std::string FloorsText(const Floors& floors) {
  char text[96];
  std::snprintf(text, sizeof text, "cat %.2f ms, read loop %.2f ms", 1000 * floors.cat,
                1000 * floors.read_loop);
  return text;
}

// Writes over a buffer twice the size of the last-level cache, so that nothing of a file read
// before is left in the processor's caches: a one-shot pass then reads the log from memory, as a
// real search does.
inline void SweepCaches() {
  static std::vector<char> sweep(std::size_t{64} << 20);
  for (std::size_t i = 0; i < sweep.size(); i += 64) sweep[i] = static_cast<char>(sweep[i] + 1);
  asm volatile("" : : "r"(sweep.data()) : "memory");
}

}  // namespace duv::bench
