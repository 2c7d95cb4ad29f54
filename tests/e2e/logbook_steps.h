// What the operator's screen shows and what the operator does, for the end-to-end tests of the
// logbook: the main menu up, the new-contact form typed in, a fatal report answered, the terminal
// given back, and logs written before the program starts.
//
//   TmuxSession tm({DUVLOG_BINARY}, dir.path());
//   EnterContact(tm, {"k1abc", "fn42", "12-24-1994", "21:05:00", "14.074", "ft8", "y"});
//   ASSERT_TRUE(tm.WaitUntil(MenuShown)) << tm.Screen();
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/subprocess.h"
#include "tmux_session.h"

namespace duv::e2e {

// The log as the program keeps it: records of 45 bytes in record.dat in the folder it runs in.
inline constexpr std::size_t kRecordBytes = 45;
inline constexpr const char* kLogFile = "record.dat";

// The folder a test runs the logbook in, and the log there: written before the program starts
// (when given), read afterwards.
struct LogFolder {
  explicit LogFolder(const std::string& log_bytes = "") {
    if (!log_bytes.empty()) WriteLog(log_bytes);
  }
  std::filesystem::path LogPath() const { return dir.path() / kLogFile; }
  std::string LogBytes() const { return ReadFileBytes(LogPath()); }
  void WriteLog(const std::string& bytes) const { WriteFileBytes(LogPath(), bytes); }

  TempDir dir;
};

// One record from its seven field texts (callsign, grid, date, time, MHz, mode, confirmed), each
// cut or padded with blanks to its width.
std::string ContactRecord(const std::string& call, const std::string& grid, const std::string& date,
                          const std::string& time, const std::string& mhz, const std::string& mode,
                          const std::string& confirmed);

// Whether the text reads as the main menu's clock, hh:mm:ss.
bool IsClock(const std::string& text);

// The main menu is up once its options and its clock have been painted.
bool MenuShown(const std::string& screen);

// The seven prompts of the new-contact form, in the order it asks them.
inline constexpr const char* kFormPrompts[] = {"Enter Call Sign ? ",
                                               "Enter Grid Square ? ",
                                               "Enter Date (ENTER FOR ",
                                               "Enter Time (ENTER FOR ",
                                               "Enter Mhz ? ",
                                               "Enter Mode ? ",
                                               "CONFIRMED? "};

// Types the answer once its prompt shows, then Enter; an empty answer is Enter alone.
void Answer(TmuxSession& tm, const std::string& prompt, const std::string& answer);

// From the main menu ("1", then "1") to the form's first prompt on the screen.
void OpenNewContactForm(TmuxSession& tm);

// Answers the form's prompts from the `first` one on, one answer each.
void AnswerForm(TmuxSession& tm, const std::vector<std::string>& answers, std::size_t first = 0);

// From the main menu through the whole new-contact form: the form opened, then AnswerForm.
void EnterContact(TmuxSession& tm, const std::vector<std::string>& answers);

// From the main menu, once it counts `records` contacts, "4" to the listing's question of screen or
// printer on the screen.
void OpenTheListingsChoice(TmuxSession& tm, int records);

// The same, then "P": the listing printed up to its first page question.
void PrintToTheFirstPageQuestion(TmuxSession& tm, int records);

// Whether "<message> in module DUVLOG   at address ssss:oooo" stands on a line of its own.
bool ReportShown(const std::string& screen, const std::string& message);

// A fatal report reads its key only after a short delay that discards earlier keys: presses `key`
// (a tmux key name) every `each` until the program has ended, for 10 s at most. The exit status,
// or nothing if it did not end.
std::optional<int> PressUntilExit(TmuxSession& tm, std::string_view key,
                                  std::chrono::milliseconds each = std::chrono::milliseconds(300));

// What the shell command prints, standard error included (killed past its time limit).
using testing::ShellOutput;

// The pane's terminal modes as `stty -a` lists them.
std::string TerminalModes(TmuxSession& tm);

// After the program: echo, line mode and the cursor are back, and the alternate screen is gone.
void ExpectTerminalRestored(TmuxSession& tm);

// A terminal description of our own, compiled into `dir` from `entries` (terminfo source after
// the name, "use=xterm-256color," and the like): the environment that runs a program under it.
std::map<std::string, std::string> CompiledTerminal(const TempDir& dir, const std::string& name,
                                                    const std::string& entries);

// xterm-256color without application keypad mode, so the keypad sends plain digits and signs.
std::map<std::string, std::string> NumericKeypadTerminal(const TempDir& dir);

// xterm-256color that cannot be told its cursor's shape (no Ss, Se), under a name of no family
// known to take DECSCUSR.
std::map<std::string, std::string> ShapelessCursorTerminal(const TempDir& dir);

// `count` records of 45 letters running A to Z over and over.
std::string LetterRecords(std::size_t count);

// 256 records in which byte i of the log holds the value i mod 256: every byte value turns up in
// every field of some record.
std::string EveryByteLog();

// One stored contact of 03-05-1994 09:05:07 on 14.070 MHz, confirmed, each field padded to its width.
std::string FixtureRecord(const std::string& call, const std::string& grid, const std::string& mode);

}  // namespace duv::e2e
