// Signals held back on the calling thread for a scope: the thread's mask as it was comes back when
// the scope ends, by return or by exception. A thread started within the scope begins with the
// held mask, which is how a worker is kept from taking the program's signals.
#pragma once

#include <signal.h>

#include <initializer_list>

namespace duv {

class ScopedSignalMask {
 public:
  // Every signal.
  ScopedSignalMask();
  // These signals, besides those already held.
  explicit ScopedSignalMask(std::initializer_list<int> signals);
  ~ScopedSignalMask();
  ScopedSignalMask(const ScopedSignalMask&) = delete;
  ScopedSignalMask& operator=(const ScopedSignalMask&) = delete;

 private:
  void Hold(const sigset_t& held);

  sigset_t saved_;
};

}  // namespace duv
