// The logbook on the far side of a pseudo-terminal of the test's own, the test playing the terminal:
// it reads every byte the program sends, types raw bytes, resizes the window, answers what the
// program asks the terminal, and can go away (close its side) with or without being the program's
// controlling terminal, or end the keyboard's input alone.
//
//   PtyRun run(DUVLOG_BINARY, {.rows = 24});
//   ASSERT_TRUE(run.ReadUntil([](const std::string& out) { return Says(out, "RECORD'S"); }));
//   run.Type("5");
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tmux_session.h"

namespace duv::e2e {

struct PtyOptions {
  int rows = 25;
  int columns = 80;
  // The pseudo-terminal is the program's controlling terminal: closing it sends SIGHUP. Without,
  // the program gets no hang-up however its terminal ends.
  bool controlling = true;
  // Standard input is a pipe of the test's (Type() writes there, EndKeys() closes it); the screen
  // stays the pseudo-terminal.
  bool keys_from_pipe = false;
  // Over TERM=xterm-256color, a UTF-8 locale and a HOME and XDG_CONFIG_HOME in the scratch folder.
  std::map<std::string, std::string> env{};
};

class PtyRun {
 public:
  // Starts `program` in a scratch folder of its own; started() says whether it ran.
  PtyRun(const std::string& program, const PtyOptions& options = {});
  ~PtyRun();
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;

  bool started() const { return pid_ > 0; }
  const std::filesystem::path& folder() const { return folder_.path(); }
  // The kernel tells the program with SIGWINCH.
  void Resize(int rows, int columns);
  void Type(const std::string& keys);
  // The terminal's side closed: the program's reads fail (or end) from now on.
  void CloseTerminal();
  // The end of the keyboard's input (keys_from_pipe).
  void EndKeys();
  // Each time the program's output holds `question` (counted from where the last one was found),
  // `answer` is typed back, as a terminal answers a query.
  void Answer(std::string question, std::string answer);

  // Reads what the program writes until `done` holds of it; false after `timeout`.
  bool ReadUntil(const std::function<bool(const std::string&)>& done,
                 std::chrono::milliseconds timeout = kDefaultWait);
  const std::string& output() const { return output_; }
  // The exit status once the program has ended (128 + n after signal n); nothing after `timeout`.
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout = kDefaultWait);

 private:
  void ReadSome(int timeout_ms);

  TempDir folder_{"duv-pty"};
  int master_ = -1;
  int keys_ = -1;  // the write end of the keyboard's pipe
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::string output_;
  struct Reply {
    std::string question;
    std::string answer;
    std::size_t from = 0;  // where the output is searched for the question next
  };
  std::vector<Reply> replies_;
};

// The text the terminal was sent, without its control sequences and blanks: cursor moves stand in
// for blanks wherever curses finds them shorter.
std::string Letters(const std::string& output);
// Whether the output shows `text`, blanks and control sequences aside.
bool Says(const std::string& output, const std::string& text);

}  // namespace duv::e2e
