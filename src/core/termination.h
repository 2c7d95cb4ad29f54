// The one place the programs catch signals. SIGTERM, SIGHUP and SIGINT only note the first of them
// that came; the waits (a key poll, a sleep) and the writing loops look at the note, so the program
// closes the log (and restores the terminal) on its way out. SIGXFSZ is ignored, so that a write past
// the file-size limit fails (EFBIG, reported as a full disk) instead of ending the program.
#pragma once

#include <signal.h>

#include <string>

namespace duv {

// For the rest of the process: no call is restarted, so a wait in progress wakes up and sees the note.
void InstallTerminationHandlers();
// Throws TerminationRequested when a signal has asked the program to end.
void ThrowIfTerminationRequested();
// Ends the process by the signal with its default action, as if it had never been caught.
[[noreturn]] void RaiseWithDefaultAction(int signal);

// "SIGINT", "SIGTERM", ...
std::string SignalName(int signal);

// The same catching for a scope (while a tool writes the log), the calls restarted, and the
// dispositions before coming back at its end. The note starts empty.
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
