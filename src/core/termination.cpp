#include "core/termination.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "core/fatal_error.h"

namespace duv {
namespace {

constexpr int kNoted[] = {SIGTERM, SIGHUP, SIGINT};

// A handler can only reach a static: the one signal noted, written once.
volatile sig_atomic_t g_signal = 0;

extern "C" void Note(int signal) {
  if (g_signal == 0) g_signal = signal;
}

// The ending signals noted and SIGXFSZ ignored; `saved`, when given, receives the four dispositions
// before.
void Catch(int flags, struct sigaction* saved) {
  struct sigaction action {};
  action.sa_handler = Note;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  for (int i = 0; i < 3; ++i) sigaction(kNoted[i], &action, saved ? &saved[i] : nullptr);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, saved ? &saved[3] : nullptr);
}

}  // namespace

void InstallTerminationHandlers() { Catch(0, nullptr); }

void ThrowIfTerminationRequested() {
  if (g_signal != 0) throw TerminationRequested(g_signal);
}

void RaiseWithDefaultAction(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
  _exit(128 + signal);  // a signal whose default action does not end the process
}

std::string SignalName(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "signal " + std::to_string(signal);
  }
}

CaughtSignals::CaughtSignals() {
  g_signal = 0;
  Catch(SA_RESTART, saved_);
}

CaughtSignals::~CaughtSignals() {
  for (int i = 0; i < 3; ++i) sigaction(kNoted[i], &saved_[i], nullptr);
  sigaction(SIGXFSZ, &saved_[3], nullptr);
}

int CaughtSignals::caught() const { return g_signal; }

}  // namespace duv
