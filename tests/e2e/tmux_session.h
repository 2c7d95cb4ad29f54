// Drives a real program in a detached tmux pane of exactly 80x25 on a tmux server of its own, for
// end-to-end tests. Every wait is bounded; the destructor always ends the server.
//
//   duv::e2e::TempDir dir;                                    // fresh, removed afterwards
//   duv::e2e::TmuxSession tm({DUVLOG_BINARY}, dir.path());    // argv, working directory, env
//   ASSERT_TRUE(tm.WaitForText("RECORD'S")) << tm.Screen();
//   EXPECT_EQ(tm.TextAt(20, 8, 13), " 0  RECORD'S");          // row and column from 1, in cells
//   tm.SendKeys("5");                                         // literal text
//   tm.SendKey("Enter");                                      // a tmux key name: Escape, C-c, Left
//   std::optional<int> status = tm.WaitForExit();             // the program's $? (128 + n on signal n)
//   std::string last = tm.Screen();                           // the pane stays readable after exit
//
// Screen() is the 25 rows as UTF-8 text, each padded with blanks to 80 cells and ended by '\n';
// ScreenWithColours() is the same captured with the SGR escapes (capture-pane -e), and Styles()
// the colours of every cell read from it. Bells() counts the bells the program rang.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pane_text.h"
#include "support/scratch_dir.h"

namespace duv::e2e {

using namespace std::chrono_literals;

// Generous: CI machines are loaded.
inline constexpr std::chrono::milliseconds kDefaultWait = 10s;

// The test kit's scratch folders and file reads and writes, under the names the e2e tests use.
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

class TmuxSession {
 public:
  // Starts argv[0] with its arguments in `cwd`, with a UTF-8 locale, TERM=xterm-256color and an
  // empty HOME and XDG_CONFIG_HOME of its own unless `env` says otherwise. Throws
  // std::runtime_error if tmux cannot start.
  TmuxSession(std::vector<std::string> argv, std::filesystem::path cwd,
              std::map<std::string, std::string> env = {}, int columns = 80, int rows = 25);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  void SendKeys(std::string_view literal);
  void SendKey(std::string_view key_name);
  // The bytes exactly as given, in one burst, as a terminal sends a key's sequence (send-keys -H).
  void SendBytes(std::string_view bytes);

  std::string Screen();
  std::string ScreenWithColours();
  std::vector<std::string> Rows();  // 25 rows of 80 cells each, as UTF-8
  // The cells from (row, column) on, `length` of them, as UTF-8; row and column count from 1.
  std::string TextAt(int row, int column, int length);
  std::string CharAt(int row, int column) { return TextAt(row, column, 1); }
  std::vector<std::vector<CellStyle>> Styles();  // [row - 1][column - 1]

  // Poll the screen every 20 ms until the text shows or the predicate holds; false on timeout.
  bool WaitForText(std::string_view text, std::chrono::milliseconds timeout = kDefaultWait);
  bool WaitUntil(const std::function<bool(const std::string& screen)>& done,
                 std::chrono::milliseconds timeout = kDefaultWait);

  // The program's exit status once it has ended ($?: 128 + n after signal n), else nothing.
  std::optional<int> ExitStatus() const;
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout = kDefaultWait);
  // The program's own process id (not the wrapper shell's), once it has started.
  std::optional<int> ProgramPid(std::chrono::milliseconds timeout = kDefaultWait) const;
  // Sends a signal to the program; false if it is not running.
  bool Kill(int signal);

  // Copies everything the program writes to the terminal from now on into `file` (pipe-pane).
  void PipeOutputTo(const std::filesystem::path& file);

  // Bells rung so far; bells very close together may count once.
  int Bells() const;
  bool WaitForBells(int count, std::chrono::milliseconds timeout = kDefaultWait);
  // A tmux format about the pane, e.g. "#{cursor_flag}" or "#{alternate_on}".
  std::string Format(std::string_view format);
  void Resize(int columns, int rows);

  const std::filesystem::path& state_dir() const { return state_.path(); }

 private:
  std::string Tmux(const std::vector<std::string>& args, bool check = true) const;
  std::string Capture(bool colours);

  TempDir state_{"duv-tmux"};
  std::filesystem::path socket_;
  std::filesystem::path status_file_;
  std::filesystem::path pid_file_;
  std::filesystem::path bells_file_;
  int columns_;
  int rows_;
};

}  // namespace duv::e2e
