// The one place the programs catch signals. Every signal whose default action ends the program is
// caught here. Those sent from outside (SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGALRM, ...) only
// note the first of them that came; the waits (a key poll, a sleep) and the tools' writing loops look
// at the note, so the program closes the log and restores the terminal on its way out. Those of a
// fault in the program itself (SIGSEGV, SIGABRT, ...) cannot wait for that: their handler puts the
// terminal's modes back with the few calls a handler may make, then lets the signal end the program
// as it would have. SIGXFSZ is ignored, so that a write past the file-size limit fails (EFBIG,
// reported as a full disk) instead of ending the program.
#pragma once

#include <signal.h>
#include <termios.h>

#include <string>
#include <string_view>

namespace duv {

// For the rest of the process: no call is restarted, so a wait in progress wakes up and sees the note.
void InstallTerminationHandlers();
// Throws TerminationRequested when a signal has asked the program to end.
void ThrowIfTerminationRequested();
// Ends the process by the signal with its default action, as if it had never been caught.
[[noreturn]] void RaiseWithDefaultAction(int signal);

// What a fault's handler restores while the screen is the program's: the terminal's modes as they
// were, on `fd`, and the bytes that leave the screen and show the cursor. ForgetTerminalModes once
// the terminal is restored.
void KeepTerminalModes(int fd, const termios& modes, std::string_view restore_bytes);
void ForgetTerminalModes();

// "SIGINT", "SIGTERM", ...
std::string SignalName(int signal);

// SIGINT, SIGTERM and SIGHUP noted and SIGXFSZ ignored for a scope (while a tool writes the log), the
// calls restarted, and the dispositions before coming back at its end. The note starts empty.
class CaughtSignals {
 public:
  CaughtSignals();
  ~CaughtSignals();
  CaughtSignals(const CaughtSignals&) = delete;
  CaughtSignals& operator=(const CaughtSignals&) = delete;

  // The first signal noted, 0 for none.
  int caught() const;

  static std::string Name(int signal) { return SignalName(signal); }

 private:
  struct sigaction saved_[4];
};

}  // namespace duv
