// A run of the logbook from opening the log to its last screen, every way out included: the one
// ending the program and the fault station share.
#pragma once

#include <optional>
#include <string>

#include "context/context.h"
#include "core/failure.h"

namespace duv {

struct RunEnding {
  int status = 0;                  // the program's exit status
  std::optional<Failure> failure;  // the fatal error that ended the run, if one did
  int signal = 0;                  // the termination signal that ended it, or 0
  std::string cause;               // the system's words for that failure, when it gave some
};

// Opens the log at `log_path` and runs the logbook until it ends:
// - at the closing notice: status 0;
// - by a fatal error (its report written) or Ctrl+C ("*Break*" written): the files closed, then,
//   when `person_present`, "Hit any key to return to system" and one key; status 1;
// - by a termination signal: the files closed and the signal handed back, for the caller to raise
//   once the terminal is its own again.
// Anything else thrown passes through with the files left to their owners. A log in a FUSE folder
// is refused unless `log_on_fuse` (the settings say no other machine writes it).
RunEnding RunToEnd(Context& ctx, const std::string& log_path, bool person_present, bool log_on_fuse = false);

// The log closed, then the printer; a printer failing to close hides no failure being reported.
void CloseFiles(Context& ctx);

}  // namespace duv
