/*
 * Blocks signals on the calling thread at construction and restores the saved mask at destruction,
 * so nested scopes must end in reverse order.
 */
#include "core/signal_mask.h"

#include <pthread.h>

namespace duv {

ScopedSignalMask::ScopedSignalMask() {
  sigset_t all;
  sigfillset(&all);
  Hold(all);
}

ScopedSignalMask::ScopedSignalMask(std::initializer_list<int> signals) {
  sigset_t held;
  sigemptyset(&held);
  for (int s : signals) sigaddset(&held, s);
  Hold(held);
}

void ScopedSignalMask::Hold(const sigset_t& held) { pthread_sigmask(SIG_BLOCK, &held, &saved_); }

ScopedSignalMask::~ScopedSignalMask() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

}  // namespace duv
