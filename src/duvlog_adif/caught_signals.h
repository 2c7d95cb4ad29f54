// While an import writes: SIGINT, SIGTERM and SIGHUP are noted instead of ending the process, so
// the import can cut the log back and say so, and SIGXFSZ is ignored, so a write past the file size
// limit fails (EFBIG) instead of killing the process. The dispositions before come back at the end.
#pragma once

#include <signal.h>

#include <string>

namespace duv {

class CaughtSignals {
 public:
  CaughtSignals();
  ~CaughtSignals();
  CaughtSignals(const CaughtSignals&) = delete;
  CaughtSignals& operator=(const CaughtSignals&) = delete;

  // The first signal noted, 0 for none.
  int caught() const;

  // "SIGINT", "SIGTERM", ...
  static std::string Name(int signal);

 private:
  struct sigaction saved_[4];
};

}  // namespace duv
