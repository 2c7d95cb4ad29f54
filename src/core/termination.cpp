#include "core/termination.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "core/fatal_error.h"

namespace duv {
namespace {

// A handler can only reach a static: the one signal noted, written once.
volatile sig_atomic_t g_signal = 0;

// Those sent to the program from outside: the program ends in its own time.
constexpr int kAsked[] = {SIGTERM, SIGHUP,    SIGINT,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                          SIGPIPE, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGXCPU, SIGSTKFLT};
// Those of a fault of the program's own: it cannot go on.
constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};
// Those a tool notes while it writes the log.
constexpr int kNotedWhileWriting[] = {SIGINT, SIGTERM, SIGHUP};

// What the fault handler restores; written before `g_modes_kept` is set, read only by the handler.
struct KeptModes {
  int fd = -1;
  termios modes{};
  char bytes[256] = {};
  std::size_t length = 0;
};
KeptModes g_kept;
volatile sig_atomic_t g_modes_kept = 0;

extern "C" void Note(int signal) {
  if (g_signal == 0) g_signal = signal;
}

// Only async-signal-safe calls: write, tcsetattr, raise. The handler is reset to the default as it
// runs (SA_RESETHAND), so the raise ends the program by the signal, core dump and all.
extern "C" void RestoreAndFall(int signal) {
  if (g_modes_kept != 0) {
    g_modes_kept = 0;
    if (g_kept.length > 0) (void)!::write(g_kept.fd, g_kept.bytes, g_kept.length);
    ::tcsetattr(g_kept.fd, TCSAFLUSH, &g_kept.modes);
  }
  ::raise(signal);
}

struct sigaction Disposition(void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  return action;
}

}  // namespace

void InstallTerminationHandlers() {
  // No SA_RESTART: a wait in progress wakes up and sees the note.
  const struct sigaction note = Disposition(Note, 0);
  for (int s : kAsked) sigaction(s, &note, nullptr);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sigaction(s, &note, nullptr);
  const struct sigaction fault = Disposition(RestoreAndFall, SA_RESETHAND | SA_NODEFER);
  for (int s : kFaults) sigaction(s, &fault, nullptr);
  const struct sigaction ignore = Disposition(SIG_IGN, 0);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

void ThrowIfTerminationRequested() {
  if (g_signal != 0) throw TerminationRequested(g_signal);
}

void KeepTerminalModes(int fd, const termios& modes, std::string_view restore_bytes) {
  g_modes_kept = 0;
  g_kept.fd = fd;
  g_kept.modes = modes;
  g_kept.length = std::min(restore_bytes.size(), sizeof g_kept.bytes);
  std::copy_n(restore_bytes.begin(), g_kept.length, g_kept.bytes);
  g_modes_kept = 1;
}

void ForgetTerminalModes() { g_modes_kept = 0; }

void RaiseWithDefaultAction(int signal) {
  const struct sigaction action = Disposition(SIG_DFL, 0);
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
  const struct sigaction note = Disposition(Note, SA_RESTART);
  for (int i = 0; i < 3; ++i) sigaction(kNotedWhileWriting[i], &note, &saved_[i]);
  const struct sigaction ignore = Disposition(SIG_IGN, 0);
  sigaction(SIGXFSZ, &ignore, &saved_[3]);
}

CaughtSignals::~CaughtSignals() {
  for (int i = 0; i < 3; ++i) sigaction(kNotedWhileWriting[i], &saved_[i], nullptr);
  sigaction(SIGXFSZ, &saved_[3], nullptr);
}

int CaughtSignals::caught() const { return g_signal; }

}  // namespace duv
