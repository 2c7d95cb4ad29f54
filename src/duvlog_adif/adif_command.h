// duvlog-adif: "export" writes the log as an ADIF .adi file, "import" appends an .adi file's contacts
// to it, "confirm" sets the marks of the contacts a QSL service's file confirms. Messages go to `err`,
// the export's ADI text and the accounts of import and confirm to `out`.
#pragma once

#include <ctime>
#include <iosfwd>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/exit_status.h"
#include "country/country_files.h"
#include "logstore/file_api.h"
#include "logstore/log_store.h"
#include "settings/mark_letters.h"
#include "station/contact_time.h"

namespace duv {

// duvlog-adif's exit statuses.
struct CommandLine {
  enum class What { Help, Version, Export, Import, Confirm, Listen } what = What::Help;
  std::string log = kLogFileName;
  Zone zone = Zone::Local;  // the settings file's zone key, unless --zone gave one
  bool zone_given = false;
  bool log_on_fuse = false;  // the settings file's log-on-fuse key
  std::string output;        // empty or "-": standard output
  std::string input;
  bool dry_run = false;
  bool keep_duplicates = false;
  bool progress = false;                // standard error is a terminal: a long run shows how far it has come
  CountryFolders country_folders;       // where the export's country file is read from
  std::string unmatched;                // confirm: where the confirmations that changed nothing are written
  bool unconfirmed = false;             // export: only the contacts no confirmation mark confirms
  std::optional<CalendarDate> since;    // export --unconfirmed: only those from this UTC date on
  std::string udp = "127.0.0.1:2237";   // listen: the address and port
  std::string multicast;                // listen: the group joined, or none
  std::vector<std::string> interfaces;  // listen: where the group is joined
};

// The arguments after the program's name; the text of what is wrong with them otherwise.
std::variant<CommandLine, std::string> ParseCommandLine(const std::vector<std::string>& args);

// The mark letters of the settings file the logbook reads (defaults without one); throws FatalError
// naming the file and the line that cannot be read.
MarkLetters SettingsMarkLetters();

std::string UsageText();
std::string VersionText();

// Every failure ends here, reported once on `err`, with the exit status. `err_is_terminal` lets
// a long import or export draw its progress line there.
int RunAdifCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   FileApi& files = PosixFiles(), bool err_is_terminal = false);

// The two commands; `now` is the export's creation time.
int ExportCommand(const CommandLine& command, std::time_t now, std::ostream& out, std::ostream& err);
// Both throw FatalError; the import's log is reached through `files`, so a test can make it fail.
int ImportCommand(const CommandLine& command, std::ostream& out, std::ostream& err,
                  FileApi& files = PosixFiles());
int ConfirmCommand(const CommandLine& command, std::ostream& out, std::ostream& err,
                   FileApi& files = PosixFiles());
// Runs until SIGINT, SIGTERM or SIGHUP; a line on `out` for each contact. Throws FatalError.
int ListenCommand(const CommandLine& command, std::ostream& out, std::ostream& err,
                  FileApi& files = PosixFiles());

}  // namespace duv
