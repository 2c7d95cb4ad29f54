// The logbook's command line: it takes no arguments but --help, --version (-h and -v for short) and
// --check-radio, so that nobody is led to think a file named on the command line was opened in place
// of record.dat.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "core/exit_status.h"

namespace duv {

// The one argument that asks the radio instead of running the logbook (see check_radio.h).
inline constexpr const char* kCheckRadio = "--check-radio";

std::string HelpText();
std::string VersionLine();
std::string UsageLine();

// The arguments after the program's name (--check-radio alone is answered before). Nothing when
// the logbook is to run; otherwise the
// program's exit status, after the help or version on `out` or the usage line on `err`.
std::optional<int> AnswerCommandLine(const std::vector<std::string>& args, std::ostream& out,
                                     std::ostream& err);

}  // namespace duv
