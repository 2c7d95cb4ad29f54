#include "terminal/termination.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "core/fatal_error.h"

namespace duv {
namespace {

volatile sig_atomic_t g_signal = 0;

void Note(int signal) {
  if (g_signal == 0) g_signal = signal;
}

}  // namespace

void InstallTerminationHandlers() {
  struct sigaction action {};
  action.sa_handler = Note;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a wait in progress wakes up and sees the flag.
  action.sa_flags = 0;
  for (int s : {SIGTERM, SIGHUP, SIGINT}) sigaction(s, &action, nullptr);
}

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

}  // namespace duv
