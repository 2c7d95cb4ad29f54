/*
 * The constructor points the signals at a handler that only stores a number in one static,
 * caught() polls it, and the destructor puts the saved dispositions back. That static is shared by
 * every object, so two must not overlap.
 */
#include "duvlog_adif/caught_signals.h"

#include <csignal>

namespace duv {
namespace {

// The order fixes the slots in saved_: 0 to 2 follow this list, and 3 holds SIGXFSZ.
constexpr int kNoted[] = {SIGINT, SIGTERM, SIGHUP};

// A handler can only reach a static: the one signal noted, written once.
volatile std::sig_atomic_t first_caught = 0;

extern "C" void Note(int signal) {
  if (first_caught == 0) first_caught = signal;
}

}  // namespace

CaughtSignals::CaughtSignals() {
  // Clears what an earlier object noted.
  first_caught = 0;
  struct sigaction note {};
  note.sa_handler = Note;
  sigemptyset(&note.sa_mask);
  note.sa_flags = SA_RESTART;
  for (int i = 0; i < 3; ++i) sigaction(kNoted[i], &note, &saved_[i]);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, &saved_[3]);
}

CaughtSignals::~CaughtSignals() {
  for (int i = 0; i < 3; ++i) sigaction(kNoted[i], &saved_[i], nullptr);
  sigaction(SIGXFSZ, &saved_[3], nullptr);
}

int CaughtSignals::caught() const { return first_caught; }

std::string CaughtSignals::Name(int signal) {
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

}  // namespace duv
