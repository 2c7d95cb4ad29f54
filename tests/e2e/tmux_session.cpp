/*
 * Runs a program in a tmux server of its own, so that a test can type into it, read its cells,
 * count its bells and learn its exit status. The constructor writes the configuration and starts a
 * shell command that leaves the program's pid and exit status in files beside the socket; a hook
 * adds a line to a third file for each bell. Every later call either runs a short tmux client
 * against that socket or reads one of these files. The waiting methods poll every 20 ms until a
 * deadline. The destructor stops the server and, if need be, the program.
 */
#include "tmux_session.h"

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/subprocess.h"

namespace duv::e2e {
namespace {

using Steady = std::chrono::steady_clock;

// Makes one shell word of any text. Inside single quotes only the quote itself is special, so it
// is closed, escaped and reopened: it's becomes 'it'\''s'. The result can be quoted again for a
// shell within a shell.
std::string ShellQuote(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

// Runs a command with stdout and stderr captured, killing it if it outlives `limit`. tmux itself
// runs with a UTF-8 locale, and with nothing that would tie it to a tmux the tests happen to run inside.
bool RunCaptured(const std::vector<std::string>& argv, std::string& output, int& status,
                 std::chrono::milliseconds limit = 10s) {
  const testing::Finished done = testing::Run(argv, {.env = {{"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}},
                                                     .unset = {"TMUX", "TMUX_PANE", "LC_CTYPE"},
                                                     .limit = limit,
                                                     .error_into_output = true});
  output = done.out;
  // A non-zero status still counts as a completed run; the return value only tells that the
  // command ran and ended in time. Callers check both.
  status = done.status;
  return done.status >= 0 && !done.timed_out;
}

// Text without a number, such as an empty file, gives nullopt, which the polling methods take as
// "not yet". The line break left by echo does no harm.
std::optional<int> ParseNumber(const std::string& text) {
  std::istringstream in(text);
  int value;
  if (in >> value) return value;
  return std::nullopt;
}

}  // namespace

TmuxSession::TmuxSession(std::vector<std::string> argv, std::filesystem::path cwd,
                         std::map<std::string, std::string> env, int columns, int rows)
    : columns_(columns), rows_(rows) {
  // Without a program, env would just print the environment and end with 0, which would look like
  // a good run.
  if (argv.empty()) throw std::invalid_argument("TmuxSession needs a program");
  // A socket in the session's own directory means a separate server, so kill-server in the
  // destructor ends no other session.
  socket_ = state_.path() / "sock";
  status_file_ = state_.path() / "status";
  pid_file_ = state_.path() / "pid";
  bells_file_ = state_.path() / "bells";
  auto conf = state_.path() / "tmux.conf";
  WriteFileBytes(conf,
                 "set -g status off\n"
                 "set -g monitor-bell on\n"
                 "set -g bell-action any\n"
                 // The state directory's path holds no quotes or blanks.
                 "set-hook -g alert-bell \"run-shell \\\"echo >> " +
                     bells_file_.string() +
                     "\\\"\"\n"
                     "set -g default-shell /bin/sh\n"
                     "set -g default-terminal xterm-256color\n"
                     "set -g default-size " +
                     std::to_string(columns) + "x" + std::to_string(rows) +
                     "\n"
                     "set -g history-limit 0\n");

  // try_emplace adds only what is absent, so a test's own value, such as TERM=dumb, stays.
  env.try_emplace("LANG", "C.UTF-8");
  env.try_emplace("LC_ALL", "C.UTF-8");
  env.try_emplace("TERM", "xterm-256color");
  // Unless a test asks for sound, ALSA finds no device, so tones ring the terminal's bell (which
  // the tests count) and never play on the machine's speakers.
  auto no_sound = state_.path() / "no-sound.conf";
  WriteFileBytes(no_sound, "# no sound device\n");
  env.try_emplace("ALSA_CONFIG_PATH", no_sound.string());
  // The program never reads the settings of whoever runs the tests: unless a test gives its own,
  // home and settings folders are fresh and empty.
  auto home = state_.path() / "home";
  auto config = state_.path() / "config";
  std::filesystem::create_directories(home);
  std::filesystem::create_directories(config);
  env.try_emplace("HOME", home.string());
  env.try_emplace("XDG_CONFIG_HOME", config.string());

  // The inner shell records its own pid and becomes the program; the outer one records the exit
  // status and keeps the pane alive so the last screen can still be read.
  std::string program = "exec env";
  // Both exec and env replace the process without starting a new one, so the pid the inner shell
  // wrote is the program's own.
  for (const auto& [name, value] : env) program += " " + ShellQuote(name + "=" + value);
  for (const auto& a : argv) program += " " + ShellQuote(a);
  // The status is written under another name and then renamed, so a poll finds either no status or
  // the whole number.
  std::string status_tmp = status_file_.string() + ".tmp";
  // The inner command is quoted as a whole although its parts are quoted already, because two
  // shells read it in turn. A failed cd is recorded as the exit status too. The last screen can be
  // read for 60 seconds after the end; then the pane closes.
  std::string command = "cd " + ShellQuote(cwd.string()) + " && sh -c " +
                        ShellQuote("echo $$ > " + ShellQuote(pid_file_.string()) + "; " + program) +
                        "; echo $? > " + ShellQuote(status_tmp) + " && mv " + ShellQuote(status_tmp) + " " +
                        ShellQuote(status_file_.string()) + "; sleep 60";

  std::string out;
  int status = 0;
  bool ran = RunCaptured({"tmux", "-S", socket_.string(), "-f", conf.string(), "new-session", "-d", "-s",
                          "duv", "-x", std::to_string(columns), "-y", std::to_string(rows), command},
                         out, status);
  if (!ran || status != 0) throw std::runtime_error("tmux new-session failed: " + out);
}

TmuxSession::~TmuxSession() {
  std::string out;
  int status = 0;
  // Does not go through Tmux(), which can throw when the command fails; here a failure is ignored.
  RunCaptured({"tmux", "-S", socket_.string(), "kill-server"}, out, status, 5s);
  // A recorded status means the program is gone and its pid may belong to another process, so the
  // kill is only for one that has left no status.
  if (!ExitStatus()) {
    if (auto pid = ParseNumber(ReadFileBytes(pid_file_))) kill(*pid, SIGKILL);
  }
}

std::string TmuxSession::Tmux(const std::vector<std::string>& args, bool check) const {
  std::vector<std::string> argv{"tmux", "-S", socket_.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string out;
  int status = 0;
  bool ran = RunCaptured(argv, out, status);
  if (check && (!ran || status != 0)) throw std::runtime_error("tmux " + args.front() + " failed: " + out);
  return out;
}

void TmuxSession::SendKeys(std::string_view literal) {
  if (literal.empty()) return;
  // With -l tmux types the text as it stands: "Left" is four letters here, but the arrow key in
  // SendKey.
  Tmux({"send-keys", "-t", "duv", "-l", std::string(literal)});
}

void TmuxSession::SendBytes(std::string_view bytes) {
  if (bytes.empty()) return;
  std::vector<std::string> args{"send-keys", "-t", "duv", "-H"};
  static constexpr char kHex[] = "0123456789abcdef";
  // Each byte becomes two hex digits, 0x1B giving "1b". The unsigned type keeps bytes from 0x80 up
  // from giving a negative index.
  for (unsigned char b : bytes) args.push_back({kHex[b >> 4], kHex[b & 15]});
  Tmux(args);
}

void TmuxSession::SendKey(std::string_view key_name) {
  Tmux({"send-keys", "-t", "duv", std::string(key_name)});
}

std::string TmuxSession::Capture(bool colours) {
  // -N keeps the blanks at the ends of rows, which tests compare like any other cells.
  std::vector<std::string> args{"capture-pane", "-p", "-N", "-t", "duv"};
  if (colours) args.push_back("-e");
  return Tmux(args);
}

std::vector<std::string> TmuxSession::Rows() { return PaneRows(Capture(false), columns_, rows_); }

std::string TmuxSession::Screen() {
  std::string out;
  for (const auto& row : Rows()) out += row + "\n";
  return out;
}

std::string TmuxSession::ScreenWithColours() { return Capture(true); }

std::string TmuxSession::TextAt(int row, int column, int length) {
  // Captures anew on each call; to compare several places at one moment, take Screen() once and
  // use TextIn on it.
  return TextIn(Screen(), row, column, length);
}

bool TmuxSession::WaitForText(std::string_view text, std::chrono::milliseconds timeout) {
  return WaitUntil([&](const std::string& screen) { return screen.find(text) != std::string::npos; },
                   timeout);
}

bool TmuxSession::WaitUntil(const std::function<bool(const std::string& screen)>& done,
                            std::chrono::milliseconds timeout) {
  auto deadline = Steady::now() + timeout;
  for (;;) {
    // Read before the screen is captured. The other way round, a program could write its last text
    // and end between the two steps, and that text would be missed.
    bool ended = ExitStatus().has_value();
    if (done(Screen())) return true;
    // Once the program has ended the screen no longer changes.
    if (ended || Steady::now() >= deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
}

std::optional<int> TmuxSession::ExitStatus() const { return ParseNumber(ReadFileBytes(status_file_)); }

std::optional<int> TmuxSession::WaitForExit(std::chrono::milliseconds timeout) {
  auto deadline = Steady::now() + timeout;
  for (;;) {
    // Looked at before the deadline, so even a zero timeout makes one check.
    if (auto status = ExitStatus()) return status;
    if (Steady::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(20ms);
  }
}

std::optional<int> TmuxSession::ProgramPid(std::chrono::milliseconds timeout) const {
  auto deadline = Steady::now() + timeout;
  for (;;) {
    // The shell creates the file before it writes the number, so an empty file just means another
    // round.
    if (auto pid = ParseNumber(ReadFileBytes(pid_file_))) return pid;
    if (Steady::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(20ms);
  }
}

bool TmuxSession::Kill(int signal) {
  // False for a program that has ended, so no signal goes to a stale pid. The pid is recorded just
  // before the shell becomes the program, so wait for the program's screen first if its own signal
  // handling matters.
  if (ExitStatus()) return false;
  auto pid = ProgramPid();
  return pid && kill(*pid, signal) == 0;
}

void TmuxSession::PipeOutputTo(const std::filesystem::path& file) {
  Tmux({"pipe-pane", "-t", "duv", "cat > " + ShellQuote(file.string())});
}

int TmuxSession::Bells() const {
  std::string text = ReadFileBytes(bells_file_);
  // The hook writes one line per bell, so line breaks are counted; the sum covers the whole
  // session.
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

bool TmuxSession::WaitForBells(int count, std::chrono::milliseconds timeout) {
  auto deadline = Steady::now() + timeout;
  for (;;) {
    if (Bells() >= count) return true;
    if (Steady::now() >= deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
}

std::string TmuxSession::Format(std::string_view format) {
  std::string out = Tmux({"display-message", "-p", "-t", "duv", std::string(format)});
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

void TmuxSession::Resize(int columns, int rows) {
  // The members columns_ and rows_ keep the size from the constructor, and later captures are
  // still cut into rows by them.
  Tmux({"resize-window", "-t", "duv", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

std::vector<std::vector<CellStyle>> TmuxSession::Styles() {
  return ParseStyles(Capture(true), columns_, rows_);
}

}  // namespace duv::e2e
