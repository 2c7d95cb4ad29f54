// What the main menu costs while the operator does nothing: processor time and bytes sent to the
// terminal on the real program, printed. The bounds only catch a program that spins (a whole core)
// or repaints the screen over and over, so a loaded machine cannot fail them; the measurements held
// to their targets are bench/idle_cpu.sh and bench/terminal_bytes.sh (make bench).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <thread>

#include "tmux_session.h"

namespace duv::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// A program that spins takes all of one core; an idle one next to nothing.
constexpr double kSpinning = 0.9;

// utime + stime of a process, in clock ticks.
long long CpuTicks(int pid) {
  std::string stat = ReadFileBytes("/proc/" + std::to_string(pid) + "/stat");
  auto close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoll(field);
    if (i == 15) stime = std::stoll(field);
  }
  return utime + stime;
}

TEST(IdleFigures, MainMenuProcessorTimeAndTerminalBytes) {
  TempDir dir;
  TmuxSession tm({DUVLOG_BINARY}, dir.path());
  ASSERT_TRUE(tm.WaitForText("RECORD'S")) << tm.Screen();
  auto pid = tm.ProgramPid();
  ASSERT_TRUE(pid);
  auto output = tm.state_dir() / "output";
  tm.PipeOutputTo(output);
  // Let the first frame and the pipe settle before measuring.
  std::this_thread::sleep_for(500ms);

  auto start = Clock::now();
  long long ticks_before = CpuTicks(*pid);
  auto bytes_before = ReadFileBytes(output).size();
  std::string clock_before = tm.TextAt(20, 61, 8);
  std::this_thread::sleep_for(2s);
  long long ticks_after = CpuTicks(*pid);
  auto bytes_after = ReadFileBytes(output).size();
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();

  ASSERT_GE(ticks_before, 0);
  double cpu =
      static_cast<double>(ticks_after - ticks_before) / static_cast<double>(sysconf(_SC_CLK_TCK)) / seconds;
  double bytes_per_second = static_cast<double>(bytes_after - bytes_before) / seconds;
  std::printf("Main menu, idle for %.1f s: %.2f%% of one core, %.1f bytes/s to the terminal\n", seconds,
              cpu * 100, bytes_per_second);
  RecordProperty("cpu_percent", std::to_string(cpu * 100));
  RecordProperty("terminal_bytes_per_second", std::to_string(bytes_per_second));

  EXPECT_NE(tm.TextAt(20, 61, 8), clock_before) << "the clock stood still";
  EXPECT_GT(bytes_after, bytes_before) << "nothing reached the terminal: is the pipe working?";
  EXPECT_LT(cpu, kSpinning);
  EXPECT_LT(bytes_per_second, 1000.0);
}

}  // namespace
}  // namespace duv::e2e
