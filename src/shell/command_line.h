// The logbook's command line: it takes no arguments but --help and --version, so that nobody is led
// to think a file named on the command line was opened in place of record.dat.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace duv {

// Exit status of a refused command line.
inline constexpr int kUsageStatus = 2;

std::string HelpText();
std::string VersionLine();
std::string UsageLine();

// The arguments after the program's name. Nothing when the logbook is to run; otherwise the
// program's exit status, after the help or version on `out` or the usage line on `err`.
std::optional<int> AnswerCommandLine(const std::vector<std::string>& args, std::ostream& out,
                                     std::ostream& err);

}  // namespace duv
