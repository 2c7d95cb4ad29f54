/*
 * Turns the program's arguments into a CommandLine, completes it from the settings file and hands
 * it to the export, import, confirm or listen command. Parsing only checks the words given and
 * touches no file; RunAdifCommand then fills in the zone, the FUSE permission and the country
 * folders, has the files checked, and only then starts the command. Wrong arguments come back from
 * the parser as text and are thrown as exceptions, so that they end in the same catch blocks as a
 * failure inside a command: one message on the error stream and the failed status.
 */
#include "duvlog_adif/adif_command.h"

#include <cstdlib>
#include <ctime>
#include <exception>
#include <new>
#include <ostream>

#include "core/command_option.h"
#include "core/fatal_error.h"
#include "duvlog_adif/run_files.h"
#include "settings/log_sharing_setting.h"
#include "settings/settings_file.h"
#include "settings/zone_setting.h"
#include "version.h"

namespace duv {
// Works in three passes: help and version anywhere, then the command word, then its options. Rules
// that join two options are checked after the last pass, because options may come in any order.
// The text returned for an error carries no program name; the caller adds it.
std::variant<CommandLine, std::string> ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine command;
  // The first of these words to appear wins over everything else, even a wrong command or a place
  // where a value belongs: "export -o --help" gives the help. A CommandLine starts out as Help, so
  // that case returns it untouched.
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") return command;
    if (arg == "--version") {
      command.what = CommandLine::What::Version;
      return command;
    }
  }
  // Must stand before args[0] is read, which an empty list does not have.
  if (args.empty()) return std::string("a command is needed: export, import, confirm or listen");
  if (args[0] == "export")
    command.what = CommandLine::What::Export;
  else if (args[0] == "import")
    command.what = CommandLine::What::Import;
  else if (args[0] == "confirm")
    command.what = CommandLine::What::Confirm;
  else if (args[0] == "listen")
    command.what = CommandLine::What::Listen;
  else
    return "unknown command '" + args[0] + "': export, import, confirm or listen";
  const bool exporting = command.what == CommandLine::What::Export;
  const bool listening = command.what == CommandLine::What::Listen;
  const bool confirming = command.what == CommandLine::What::Confirm;

  // Starts at 1, past the command word. The branches below are tried in order and some rely on
  // earlier ones having taken their cases, so moving one can change which command accepts an
  // option.
  for (std::size_t i = 1; i < args.size(); ++i) {
    CommandOption option(args, i);
    const std::string& name = option.name();
    std::optional<std::string> error;
    // Tried first because all four commands take these options. When --zone was given, zone_given
    // keeps RunAdifCommand from putting the settings file's zone over it.
    if (ReadLogOptions(option, command.log, command.zone, command.zone_given, error)) {
      // --log or --zone, read
    } else if (listening && name == "--udp") {
      error = option.Read(command.udp, "HOST:PORT");
    } else if (listening && name == "--multicast") {
      error = option.Read(command.multicast, "a group's address");
    } else if (listening && name == "--interface") {
      // The name is added even when reading it failed; that does no harm, as the error ends the
      // parse at the bottom of the loop. Repeating the option adds further interfaces.
      std::string interface;
      error = option.Read(interface, "a network interface's name");
      command.interfaces.push_back(interface);
    } else if (listening) {
      return "'" + args[i] + "' is not an option of listen";
    } else if (exporting && (name == "-o" || name == "--output")) {
      error = option.Read(command.output, "a file name");
    } else if (exporting && name == "--unconfirmed") {
      error = option.Set(command.unconfirmed);
    } else if (exporting && name == "--since") {
      // A missing value is read as empty text, which ParseAdifDate has to refuse: the length test
      // after it looks into `since` and is skipped only when no date came out.
      const auto since = option.Value();
      std::string digits;
      for (char c : since.value_or("")) {
        if (c != '-') digits += c;
      }
      command.since = ParseAdifDate(digits);
      // With the hyphens dropped, 2024-03-05 and 20240305 both parse as 20240305, and their
      // lengths of 10 and 8 pass. 2024-0305 gives the same digits but is 9 long with a hyphen in
      // it, so it is refused.
      if (!command.since || since->size() != (since->find('-') == std::string::npos ? 8u : 10u))
        return "--since takes a date YYYY-MM-DD" + (since ? ", not '" + *since + "'" : std::string());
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
    // One exit for what the option readers report, so the first bad option ends the parse and
    // later ones are not looked at.
    if (error) return *error;
  }
  // Export reads no .adi file and listen gets its contacts over UDP, so only import and confirm
  // need one.
  if (!exporting && !listening && command.input.empty()) return args[0] + " needs the .adi file to read";
  if (!command.interfaces.empty() && command.multicast.empty())
    return std::string("--interface names where a --multicast group is joined");
  if (command.since && !command.unconfirmed) return std::string("--since goes with --unconfirmed");
  return command;
}

std::string UsageText() {
  return "Usage:\n"
         "  duvlog-adif export [--log FILE] [--zone local|utc] [-o OUT.adi]\n"
         "                     [--unconfirmed [--since YYYY-MM-DD]]\n"
         "  duvlog-adif import FILE.adi [--log FILE] [--zone local|utc] [--dry-run]\n"
         "                     [--keep-duplicates]\n"
         "  duvlog-adif confirm FILE.adi [--log FILE] [--zone local|utc] [--dry-run]\n"
         "                      [--unmatched OUT.adi]\n"
         "  duvlog-adif listen [--log FILE] [--zone local|utc] [--udp HOST:PORT]\n"
         "                     [--multicast GROUP [--interface NAME]...]\n"
         "  duvlog-adif --help | --version\n"
         "\n"
         "export   writes the log as ADIF, to standard output unless -o names a file.\n"
         "import   appends the contacts of an ADIF .adi file to the log, all or none.\n"
         "         ADIF's XML form (.adx) is not read.\n"
         "confirm  marks the contacts a LoTW report, an eQSL inbox or another logger's\n"
         "         export confirms: Y a card, L LoTW, E eQSL (mark-card, mark-lotw and\n"
         "         mark-eqsl in duvlog.conf).\n"
         "listen   logs the contacts WSJT-X and JTDX announce over UDP, and ADIF records\n"
         "         sent as datagrams, as they are made; SIGINT, SIGTERM or SIGHUP end it.\n"
         "\n"
         "  --log FILE         the log file (default record.dat in this directory)\n"
         "  --zone local|utc   the zone the log's dates and times are in: the machine's\n"
         "                     own, TZ honoured, or UTC (default: the settings file's\n"
         "                     zone key, else local); ADIF is always UTC\n"
         "  -o, --output OUT   where the export goes (- for standard output)\n"
         "  --unconfirmed      export: only the contacts still waiting for a\n"
         "                     confirmation (no card, LoTW or eQSL mark), for the\n"
         "                     cards to send and the uploads to make\n"
         "  --since DATE       with --unconfirmed: only contacts from DATE on (UTC)\n"
         "  --dry-run          check and count everything, write nothing\n"
         "  --keep-duplicates  also add contacts already in the log: the same callsign,\n"
         "                     band and mode, starting within a minute\n"
         "  --unmatched OUT    confirm: write the confirmations that changed nothing\n"
         "                     to OUT.adi\n"
         "  --udp HOST:PORT    listen: where (default 127.0.0.1:2237, as WSJT-X sends)\n"
         "  --multicast GROUP  listen: join GROUP on PORT instead, as other programs may\n"
         "  --interface NAME   listen: join the group there (default lo); may be repeated\n"
         "\n" +
         std::string(exit_status::kHelpText);
}

// StationMarkLetters gives either the letters or the text of what is wrong; the text becomes an
// exception here, so a caller gets usable letters or none.
MarkLetters SettingsMarkLetters() {
  auto letters = StationMarkLetters();
  if (const auto* error = std::get_if<std::string>(&letters))
    throw FatalError(Failure::SettingsUnreadable, "", *error);
  return std::get<MarkLetters>(letters);
}

std::string VersionText() { return std::string("duvlog-adif ") + kVersion + "\n"; }

// The order matters: the command is completed before the files are checked, and the files are
// checked before a command can write.
int RunAdifCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, FileApi& files,
                   bool err_is_terminal) {
  try {
    const auto parsed = ParseCommandLine(args);
    if (const auto* error = std::get_if<std::string>(&parsed))
      throw FatalError(Failure::BadArguments, "", *error);
    CommandLine command = std::get<CommandLine>(parsed);
    command.progress = err_is_terminal;
    // Help and version skip the settings lookups, so an unreadable settings file does not keep
    // them from answering.
    if (!command.zone_given && command.what != CommandLine::What::Help &&
        command.what != CommandLine::What::Version) {
      const auto zone = StationZone();
      if (const auto* error = std::get_if<std::string>(&zone))
        throw FatalError(Failure::SettingsUnreadable, "", *error);
      command.zone = std::get<Zone>(zone);
    }
    // Asked for even when --zone was given, since log-on-fuse has no option on the command line.
    if (command.what != CommandLine::What::Help && command.what != CommandLine::What::Version) {
      const auto fuse = StationAllowsLogOnFuse();
      if (const auto* error = std::get_if<std::string>(&fuse))
        throw FatalError(Failure::SettingsUnreadable, "", *error);
      command.log_on_fuse = std::get<bool>(fuse);
    }
    command.country_folders = StationCountryFolders();
    tzset();  // the zone of the log's dates and times, read once
    // No result is looked at, so a refusal can stop the run only by throwing.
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
        // The creation time is passed in, so ExportCommand need not read the clock for it.
        return ExportCommand(command, std::time(nullptr), out, err);
      case CommandLine::What::Import:
        return ImportCommand(command, out, err, files);
      case CommandLine::What::Confirm:
        return ConfirmCommand(command, out, err, files);
      case CommandLine::What::Listen:
        return ListenCommand(command, out, err, files);
    }
  } catch (const std::bad_alloc&) {
    err << "duvlog-adif: the machine has not memory enough for this run\n";
  } catch (const std::exception& e) {
    // A FatalError thrown anywhere in the run, told here once; or what the standard library says.
    err << "duvlog-adif: " << e.what() << "\n";
  }
  // Reached after either handler; the commands' own statuses are returned from inside the try.
  return exit_status::kFailed;
}

}  // namespace duv
