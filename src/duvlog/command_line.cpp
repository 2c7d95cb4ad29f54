/*
 * Sorts the arguments into three outcomes: run the logbook, print a text and succeed, or refuse
 * with status kFailed. AnswerCommandLine tries them in that order, and whatever no earlier test
 * has taken ends in a refusal. The help text and the refusals share UsageLine, so the list of
 * switches in the usage line is written once.
 */
#include "duvlog/command_line.h"

#include <ostream>

#include "core/command_option.h"
#include "version.h"

namespace duv {

namespace {

// The whole argument must match, so `--help=x` is not help here and goes on to the refusals.
bool IsHelp(const std::string& arg) { return arg == "--help" || arg == "-h"; }
bool IsVersion(const std::string& arg) { return arg == "--version" || arg == "-v"; }

}  // namespace

std::string HelpText() {
  return UsageLine() + "\n\n" +
         "A full-screen logbook for an amateur-radio station in an 80x25 colour terminal.\n"
         "Its contacts are kept in record.dat in the current directory, which is created\n"
         "when it is missing; start it in the folder that holds the log.\n"
         "\n"
         "Main menu: 1 enter/edit, 2 find callsign, 3 find grid square, 4 view the whole\n"
         "log, 5 quit. Ctrl+C ends the program.\n"
         "\n"
         "  -h, --help     show this text and exit\n"
         "  -v, --version  show the version and exit\n"
         "  --check-radio  ask the radio set up in duvlog.conf once, say what it\n"
         "                 answers or what went wrong, and exit (0 when it answered)\n"
         "\n"
         "The settings (the radio) are read at start-up from the file\n"
         "$XDG_CONFIG_HOME/duvlog/duvlog.conf, normally ~/.config/duvlog/duvlog.conf.\n"
         "\n" +
         std::string(exit_status::kHelpText) +
         "Ctrl+C and a terminal that cannot be used end the logbook with 1, and a wrong\n"
         "argument or a settings file that cannot be read leave the screen and the log\n"
         "untouched. --check-radio: 0 when the radio answered, 1 otherwise.\n"
         "\n"
         "duvlog-adif moves contacts between record.dat and ADIF files. See duvlog(1).\n";
}

std::string VersionLine() { return std::string("duvlog ") + kVersion + "\n"; }

// Has no newline at its end, unlike the other two texts, because callers put it inside longer
// output and add their own.
std::string UsageLine() { return "Usage: duvlog [--help | --version | --check-radio]"; }

std::optional<int> AnswerCommandLine(const std::vector<std::string>& args, std::ostream& out,
                                     std::ostream& err) {
  if (args.empty()) return std::nullopt;
  // Help and version count only as the sole argument; `--help log.dat` is refused, not answered.
  if (args.size() == 1 && IsHelp(args[0])) {
    out << HelpText();
    return exit_status::kDone;
  }
  if (args.size() == 1 && IsVersion(args[0])) {
    out << VersionLine();
    return exit_status::kDone;
  }
  // A switch of the logbook's given a value is refused by name, as the tools refuse theirs.
  for (std::size_t i = 0; i < args.size(); ++i) {
    CommandOption option(args, i);
    bool ignored = false;
    // Arguments with other names are passed over here and left to the search below.
    if (!IsHelp(option.name()) && !IsVersion(option.name()) && option.name() != kCheckRadio) continue;
    // Only the refusal matters; the value Set may store in `ignored` is not read.
    if (const auto refused = option.Set(ignored)) {
      err << "duvlog: " << *refused << ". " << UsageLine() << "\n";
      return exit_status::kFailed;
    }
  }
  // The argument named is the first that could not stand even alone.
  std::string stray = args.size() > 1 ? args[1] : args[0];
  // With `--help --version` both could stand alone, so the second, `--version`, stays the one
  // named; with `--help a b` the search stops at `a`.
  for (const std::string& arg : args) {
    if (!IsHelp(arg) && !IsVersion(arg) && arg != kCheckRadio) {
      stray = arg;
      break;
    }
  }
  // An option is refused as one; anything else looks like a file the log could be, and is told where
  // the log is.
  if (stray.size() > 1 && stray.front() == '-') {
    // A lone `-` or an empty argument takes the other branch, and the size test also keeps front()
    // from being called on an empty string.
    err << "duvlog: unexpected option '" << stray << "'. " << UsageLine() << "\n";
  } else {
    err << "duvlog: unexpected argument '" << stray
        << "': the log is always record.dat in the current directory. " << UsageLine() << "\n";
  }
  return exit_status::kFailed;
}

}  // namespace duv
