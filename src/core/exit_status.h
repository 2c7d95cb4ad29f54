// The exit statuses of the three programs, one table: each program's --help and manual page state it.
#pragma once

#include <string_view>

namespace duv::exit_status {

inline constexpr int kDone = 0;        // done (the logbook: left by its closing notice)
inline constexpr int kFailed = 1;      // refused or failed: nothing written but what the message says
inline constexpr int kDoneInPart = 2;  // duvlog-adif export: written, with fields left out

// The table as each program's --help gives it.
inline constexpr std::string_view kHelpText =
    "Exit status: 0 done; 1 refused or failed, nothing written: a wrong argument, a\n"
    "settings or country file that cannot be read, a fatal error; 2 exported by\n"
    "duvlog-adif, but with fields left out (standard error names them). The logbook\n"
    "ended by a signal ends by it (128 and the signal's number, in the shell).\n";

}  // namespace duv::exit_status
