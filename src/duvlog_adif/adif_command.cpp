#include "duvlog_adif/adif_command.h"

#include <cstdlib>
#include <ctime>
#include <exception>
#include <ostream>

#include "core/command_option.h"
#include "duvlog_adif/adif_failure.h"
#include "duvlog_adif/run_files.h"
#include "settings/settings_file.h"
#include "version.h"

namespace duv {
std::variant<CommandLine, std::string> ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine command;
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") return command;
    if (arg == "--version") {
      command.what = CommandLine::What::Version;
      return command;
    }
  }
  if (args.empty()) return std::string("a command is needed: export, import or confirm");
  if (args[0] == "export")
    command.what = CommandLine::What::Export;
  else if (args[0] == "import")
    command.what = CommandLine::What::Import;
  else if (args[0] == "confirm")
    command.what = CommandLine::What::Confirm;
  else
    return "unknown command '" + args[0] + "': export, import or confirm";
  const bool exporting = command.what == CommandLine::What::Export;
  const bool confirming = command.what == CommandLine::What::Confirm;

  for (std::size_t i = 1; i < args.size(); ++i) {
    CommandOption option(args, i);
    const std::string& name = option.name();
    std::optional<std::string> error;
    if (name == "--log") {
      error = option.Read(command.log, "a file name");
    } else if (name == "--zone") {
      error = ReadZone(option, command.zone);
    } else if (exporting && (name == "-o" || name == "--output")) {
      error = option.Read(command.output, "a file name");
    } else if (!exporting && name == "--dry-run") {
      error = option.Set(command.dry_run);
    } else if (!exporting && !confirming && name == "--keep-duplicates") {
      error = option.Set(command.keep_duplicates);
    } else if (confirming && name == "--unmatched") {
      error = option.Read(command.unmatched, "a file name");
    } else if (!exporting && !name.starts_with("-") && command.input.empty()) {
      command.input = name;
    } else {
      return "'" + args[i] + "' is not an option of " + args[0];
    }
    if (error) return *error;
  }
  if (!exporting && command.input.empty()) return args[0] + " needs the .adi file to read";
  return command;
}

std::string UsageText() {
  return "Usage:\n"
         "  duvlog-adif export [--log FILE] [--zone local|utc] [-o OUT.adi]\n"
         "  duvlog-adif import FILE.adi [--log FILE] [--zone local|utc] [--dry-run]\n"
         "                     [--keep-duplicates]\n"
         "  duvlog-adif confirm FILE.adi [--log FILE] [--zone local|utc] [--dry-run]\n"
         "                      [--unmatched OUT.adi]\n"
         "  duvlog-adif --help | --version\n"
         "\n"
         "export   writes the log as ADIF, to standard output unless -o names a file.\n"
         "import   appends the contacts of an ADIF .adi file to the log, all or none.\n"
         "         ADIF's XML form (.adx) is not read.\n"
         "confirm  marks the contacts a LoTW report, an eQSL inbox or another logger's\n"
         "         export confirms: Y a card, L LoTW, E eQSL (mark-card, mark-lotw and\n"
         "         mark-eqsl in duvlog.conf).\n"
         "\n"
         "  --log FILE         the log file (default record.dat in this directory)\n"
         "  --zone local|utc   the zone the log's dates and times are in: the machine's\n"
         "                     own, TZ honoured (the default), or UTC; ADIF is always UTC\n"
         "  -o, --output OUT   where the export goes (- for standard output)\n"
         "  --dry-run          check and count everything, write nothing\n"
         "  --keep-duplicates  also add contacts whose callsign, date and time are\n"
         "                     already in the log\n"
         "  --unmatched OUT    confirm: write the confirmations that changed nothing\n"
         "                     to OUT.adi\n"
         "\n" +
         std::string(exit_status::kHelpText);
}

MarkLetters SettingsMarkLetters() {
  auto letters = StationMarkLetters();
  if (const auto* error = std::get_if<std::string>(&letters))
    throw AdifError(AdifFailure::SettingsUnreadable, "", *error);
  return std::get<MarkLetters>(letters);
}

std::string VersionText() { return std::string("duvlog-adif ") + kVersion + "\n"; }

int RunAdifCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, FileApi& files,
                   bool err_is_terminal) {
  try {
    const auto parsed = ParseCommandLine(args);
    if (const auto* error = std::get_if<std::string>(&parsed))
      throw AdifError(AdifFailure::BadArguments, "", *error);
    CommandLine command = std::get<CommandLine>(parsed);
    command.progress = err_is_terminal;
    command.country_folders = StationCountryFolders();
    tzset();  // the zone of the log's dates and times, read once
    if (command.what != CommandLine::What::Help && command.what != CommandLine::What::Version)
      RefuseUnsafeFiles(command);
    switch (command.what) {
      case CommandLine::What::Help:
        out << UsageText();
        return exit_status::kDone;
      case CommandLine::What::Version:
        out << VersionText();
        return exit_status::kDone;
      case CommandLine::What::Export:
        return ExportCommand(command, std::time(nullptr), out, err);
      case CommandLine::What::Import:
        return ImportCommand(command, out, err, files);
      case CommandLine::What::Confirm:
        return ConfirmCommand(command, out, err, files);
    }
  } catch (const std::exception& e) {
    // An AdifError's message, or what the library says (memory exhausted, ...).
    err << "duvlog-adif: " << e.what() << "\n";
  }
  return exit_status::kFailed;
}

}  // namespace duv
