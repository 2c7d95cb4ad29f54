// A keyboard whose input ends while no hang-up signal can reach the program: its terminal gone
// (reads fail) with no controlling terminal to send SIGHUP, or its keys coming from a pipe that is
// closed. The program ends within a second, as a hang-up ends it: killed by SIGHUP once the log is
// closed and the terminal, where it is still there, restored.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>

#include "logbook_steps.h"
#include "pty_run.h"

namespace duv::e2e {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

bool MenuSays(const std::string& out, int records) {
  return Says(out, " " + std::to_string(records) + "  RECORD'S") && Says(out, "CHOOSE YOUR OPTIONS");
}

struct Ending {
  const char* name;
  bool keys_from_pipe;
  bool terminal_stays;
};

TEST(InputEnd, TheProgramEndsAsAHangUpEndsIt) {
  const Ending endings[] = {
      {"the terminal goes away, no hang-up signal", false, false},
      {"the keyboard's pipe ends, the screen stays", true, true},
  };
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.name);
    PtyRun run(DUVLOG_BINARY, {.controlling = false, .keys_from_pipe = ending.keys_from_pipe});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.ReadUntil([](const std::string& out) { return MenuSays(out, 0); })) << run.output();
    // One contact saved, then a second one half typed when the input ends.
    run.Type("11k1abc\rfn42\r\r\r14.074\rft8\ry\r");
    ASSERT_TRUE(run.ReadUntil([](const std::string& out) { return MenuSays(out, 1); })) << run.output();
    run.Type("11w9xyz");
    ASSERT_TRUE(run.ReadUntil([](const std::string& out) { return Letters(out).ends_with("w9xyz"); }))
        << run.output();
    const std::size_t before_end = run.output().size();
    const auto ended = Clock::now();
    if (ending.keys_from_pipe)
      run.EndKeys();
    else
      run.CloseTerminal();
    const std::optional<int> status = run.WaitForExit(3s);
    ASSERT_TRUE(status) << "the program outlived the end of its input";
    EXPECT_LT(Clock::now() - ended, 1s);
    EXPECT_EQ(*status, 128 + SIGHUP);
    const std::string log = ReadFileBytes(run.folder() / kLogFile);
    EXPECT_EQ(log.size(), kRecordBytes) << "the half-typed contact is not stored";
    EXPECT_EQ(log.substr(0, 10), "K1ABC     ");
    if (ending.terminal_stays) {
      const std::string after = run.output().substr(before_end);
      EXPECT_NE(after.find("\x1b[?1049l"), std::string::npos) << "the shell's screen back";
      EXPECT_NE(after.find("\x1b[?1l"), std::string::npos) << "the cursor keys' normal mode";
    }
  }
}

// The screen a tmux pane, the keys an empty file, which answers every read at once with nothing.
TEST(InputEnd, AKeyboardThatIsAnEmptyFileEndsTheProgramOnceTheMenuWaitsForAKey) {
  TempDir dir;
  TmuxSession tm({"sh", "-c", std::string("exec ") + DUVLOG_BINARY + " </dev/null"}, dir.path());
  EXPECT_EQ(tm.WaitForExit(), 128 + SIGHUP);
  ExpectTerminalRestored(tm);
  EXPECT_EQ(ReadFileBytes(dir.path() / kLogFile), "") << "the log was opened, and closed";
}

}  // namespace
}  // namespace duv::e2e
