/*
 * Takes the awards command from its arguments to its exit status. The arguments are parsed first,
 * the station's settings then fill in marks, country folders and a zone not given, and RunAwards
 * checks the files, tallies the log and writes either text tables or a page with a map. The file
 * checks come before the log is tallied, so a refused run has written no tables or picture.
 * Complaints about arguments and settings travel as strings in a variant; other failures are
 * exceptions, told by the handlers at the end.
 */
#include "duvlog_awards/awards_command.h"

#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <new>
#include <ostream>

#include "awards/award_tables.h"
#include "awards/award_tally.h"
#include "core/command_option.h"
#include "core/fatal_error.h"
#include "core/file_beside.h"
#include "core/file_identity.h"
#include "core/text.h"
#include "logstore/log_check.h"
#include "logstore/log_store.h"
#include "settings/settings_file.h"
#include "settings/zone_setting.h"
#include "station/band_table.h"
#include "version.h"

namespace duv {
namespace {

constexpr std::size_t kShownName = kShownNameLength;

// The band is kept as its index in AdifBands, so the number has a meaning only against that table.
// Case is ignored: "2M" finds "2m".
std::optional<std::size_t> BandSlot(std::string_view name) {
  const auto bands = AdifBands();
  for (std::size_t i = 0; i < bands.size(); ++i) {
    if (UpperCase(bands[i].name) == UpperCase(name)) return i;
  }
  return std::nullopt;
}

std::string DayText(std::time_t now, Zone zone) {
  std::tm day{};
  if (zone == Zone::Utc)
    gmtime_r(&now, &day);
  else
    localtime_r(&now, &day);
  // The date takes ten characters and a terminating null, which fits in 16.
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &day);
  return text;
}

std::string CountedInPart(const AwardTally& tally) {
  std::string text;
  for (const UncountedContact& contact : tally.uncounted) {
    text += "duvlog-awards: record " + std::to_string(contact.record) + " (" + contact.callsign +
            ") counted in part:";
    // The first reason follows the colon after a space, later ones after "; ": "counted in part:
    // first; second".
    for (std::size_t i = 0; i < contact.why.size(); ++i) text += (i ? "; " : " ") + contact.why[i];
    text += "\n";
  }
  return text;
}

// The files a run reads: no output may be one of them, whatever path names it.
std::vector<std::string> FilesTheRunReads(const AwardsCommandLine& command) {
  // The coastline file is listed for every run, though one that writes tables returns before
  // opening it.
  std::vector<std::string> files{command.log, command.coastline_file};
  if (const auto settings = SettingsPath()) files.push_back(settings->string());
  for (const char* name : {"cty.dat", "cty.csv"})
    files.push_back(CountryFilePath(command.country_folders, name).string());
  return files;
}

std::string ShownName(const std::string& name) { return Shown(name, kShownName); }

// Before anything is read or written: the log a log, and no output on a file the run reads.
void RefuseUnsafeFiles(const AwardsCommandLine& command) {
  const std::vector<std::string> read = FilesTheRunReads(command);
  const LogCheck log = CheckLogFile(command.log);
  if (!log.refusal.empty()) throw FatalError(Failure::AwardsNotALog, command.log, log.refusal);
  // With --print alone nothing but the page is made, so standard output is then not checked;
  // RunAwards chooses its path by the same test.
  const bool tables = !command.format && !command.print;
  const auto what = [&](const std::string& over) {
    return over == command.log ? std::string("the log itself") : ShownName(over) + ", which this run reads";
  };
  if (const auto over = tables ? ReadFileBehind(STDOUT_FILENO, read) : std::nullopt)
    throw FatalError(Failure::TablesOverWhatIsRead, "", what(*over));
  if (const auto over = command.format ? ReadFileAt(command.picture, read) : std::nullopt)
    throw FatalError(Failure::PageOverWhatIsRead, command.picture, what(*over));
}

// The picture written beside its file and put in place whole: a failed run leaves the old one.
void WritePictureWhole(const AwardPage& page, PictureFormat format, const std::string& file) {
  FileBeside beside(file);
  try {
    WriteAwardPicture(page, format, beside.path());
  } catch (const FatalError& e) {
    // Told by the name the operator gave, not the new file's.
    throw FatalError(Failure::PictureUnwritable, file, e.cause());
  }
  // Reached only when the whole picture was written without a throw. It stands outside the try, so
  // a failure here keeps its own message.
  beside.PutInPlace();
}

}  // namespace

// Gives back the command, or the text of the first complaint. Marks, country folders and a zone
// not given are left for RunAwardsCommand to fill in.
std::variant<AwardsCommandLine, std::string> ParseAwardsCommandLine(const std::vector<std::string>& args) {
  AwardsCommandLine command;
  // Help and version are looked for in all the arguments before any is judged, so "--nonsense
  // --help" still shows the help. The first of the two wins.
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      command.what = AwardsCommandLine::What::Help;
      return command;
    }
    if (arg == "--version") {
      command.what = AwardsCommandLine::What::Version;
      return command;
    }
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    CommandOption option(args, i);
    const std::string& name = option.name();
    // Set by branches that do not return by themselves, and looked at once after the chain.
    std::optional<std::string> error;
    if (ReadLogOptions(option, command.log, command.zone, command.zone_given, error)) {
      // --log or --zone, read
    } else if (name == "--band") {
      std::string band;
      // Returned at once, so that a missing value is not looked up as a band name.
      if (const auto refused = option.Read(band, "a band: 6m, 2m, 70cm, ...")) return *refused;
      command.band = BandSlot(band);
      if (!command.band) return "'" + band + "' is not an ADIF band (160m, 20m, 6m, 2m, 70cm, ...)";
    } else if (name == "--png" || name == "--pdf" || name == "--svg") {
      // The same option twice is refused too: "--png a --png b" stops at the second.
      if (command.format) return std::string("only one of --png, --pdf and --svg");
      error = option.Read(command.picture, "a file name");
      // Set even when the file name could not be read; the error then ends the parse before the
      // format is used.
      command.format = name == "--png"   ? PictureFormat::Png
                       : name == "--pdf" ? PictureFormat::Pdf
                                         : PictureFormat::Svg;
    } else if (name == "--print") {
      error = option.Set(command.print);
    } else {
      return "'" + args[i] + "' is not an option";
    }
    if (error) return *error;
  }
  // Tested after the loop, so the order of options does not matter: "--band 6m --png map.png"
  // passes as well as the reverse.
  if (command.band && !command.format && !command.print)
    return std::string("--band chooses the map's band: it goes with --png, --pdf, --svg or --print");
  return command;
}

std::string AwardsUsageText() {
  return "Usage:\n"
         "  duvlog-awards [--log FILE] [--zone local|utc] [--band BAND]\n"
         "                [--png FILE | --pdf FILE | --svg FILE] [--print]\n"
         "  duvlog-awards --help | --version\n"
         "\n"
         "Without a picture option, writes the award tables to standard output: the DXCC\n"
         "entities worked and confirmed, the grid squares from 6 m up, and the contacts by\n"
         "band and mode.\n"
         "\n"
         "  --log FILE         the log file (default record.dat in this directory)\n"
         "  --zone local|utc   the zone the log's dates and times are in (default: the\n"
         "                     settings file's zone key, else local)\n"
         "  --band BAND        the map shows this band's squares only (6m, 2m, 70cm, ...)\n"
         "  --png FILE         the page with the map, as a PNG picture\n"
         "  --pdf FILE         ... as a PDF document\n"
         "  --svg FILE         ... as an SVG drawing\n"
         "  --print            send the page to the default print queue\n"
         "\n" +
         std::string(exit_status::kHelpText);
}

int RunAwards(const AwardsCommandLine& command, std::time_t now, std::ostream& out, std::ostream& err,
              PdfPrinter print) {
  // Must stay first: it keeps the later writes off the files this run reads.
  RefuseUnsafeFiles(command);
  const CountryTable countries = LoadCountryTable(command.country_folders);
  const LogTally log = TallyLogFile(command.log, countries, command.marks);
  // A reference into log, and the page below keeps a pointer to the same tally, so log must
  // outlive both.
  const AwardTally& tally = log.tally;
  if (log.stray_bytes > 0)
    err << "duvlog-awards: the last " << log.stray_bytes << " bytes of " << ShownName(command.log)
        << " are less than a whole record and were not counted\n";

  if (!command.format && !command.print) {
    out << AwardTablesText(tally, countries, {command.log, command.zone});
    // Forces buffered text out now, so that a full disk shows in the stream's state while the exit
    // status can still tell it.
    out.flush();
    if (out) return exit_status::kDone;
    err << "duvlog-awards: the tables could not be written to standard output\n";
    return exit_status::kFailed;
  }

  // Stays empty when the data is absent or unreadable. Neither ends the run, since the map can be
  // drawn without coastlines.
  std::optional<Coastlines> coast;
  std::error_code ignored;
  // The form with an error code does not throw when the lookup fails; it returns false, and the
  // file counts as absent.
  if (!std::filesystem::exists(command.coastline_file, ignored)) {
    err << "duvlog-awards: no coastline data (" << command.coastline_file
        << ", from the gmt-gshhg-low package): the map shows the grid alone\n";
  } else {
    try {
      // Assigned only once the whole read has succeeded, so a failure halfway leaves no partial
      // coastline.
      coast = ReadCoastlines(command.coastline_file);
    } catch (const FatalError& e) {
      err << "duvlog-awards: " << e.what() << "; the map shows the grid alone\n";
    }
  }
  // The page points to the tally and the coastlines without owning them; both are locals here and
  // live until the last use below.
  const AwardPage page{std::filesystem::path(command.log).filename().string(), DayText(now, command.zone),
                       command.band, &tally, coast ? &*coast : nullptr};
  err << CountedInPart(tally);
  // Both outputs may be asked for: "--png map.png --print" writes the picture, then prints the
  // page as PDF whatever the picture's format. A picture that fails throws, and nothing is
  // printed.
  if (command.format) WritePictureWhole(page, *command.format, command.picture);
  if (command.print) {
    // A caller may pass no printer; a picture asked for in the same run is in place by then.
    if (!print) throw FatalError(Failure::CannotPrint, "", "");
    print(AwardPagePdf(page));
  }
  return exit_status::kDone;
}

// The try takes in the whole function body, settings included, and its handlers can still use err
// because it is a parameter.
int RunAwardsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                     PdfPrinter print) try {
  const auto parsed = ParseAwardsCommandLine(args);
  if (const auto* error = std::get_if<std::string>(&parsed)) {
    err << "duvlog-awards: " << Shown(*error, kShownWhole) << "\nTry 'duvlog-awards --help'.\n";
    return exit_status::kFailed;
  }
  AwardsCommandLine command = std::get<AwardsCommandLine>(parsed);
  // Help and version are answered before the settings are read, so trouble there cannot stop them.
  if (command.what == AwardsCommandLine::What::Help) {
    out << AwardsUsageText();
    return exit_status::kDone;
  }
  if (command.what == AwardsCommandLine::What::Version) {
    out << "duvlog-awards " << kVersion << "\n";
    return exit_status::kDone;
  }
  // Needed before RunAwards, which uses these folders both to load the country table and to keep
  // outputs off its files.
  command.country_folders = StationCountryFolders();
  // The letters the logbook and duvlog-adif give the card, LoTW and eQSL marks.
  const auto letters = StationMarkLetters();
  if (const auto* error = std::get_if<std::string>(&letters)) {
    err << "duvlog-awards: " << Shown(*error, kShownWhole) << "\n";
    return exit_status::kFailed;
  }
  command.marks = std::get<MarkLetters>(letters);
  // A zone on the command line wins; StationZone is then not called, and no error of its can end
  // the run.
  if (!command.zone_given) {
    const auto zone = StationZone();
    if (const auto* error = std::get_if<std::string>(&zone)) {
      err << "duvlog-awards: " << *error << "\n";
      return exit_status::kFailed;
    }
    command.zone = std::get<Zone>(zone);
  }
  // POSIX does not require localtime_r to read TZ by itself, and DayText uses it for the local
  // date.
  tzset();
  return RunAwards(command, std::time(nullptr), out, err, print);
} catch (const std::bad_alloc&) {
  // bad_alloc is a std::exception too, so its handler must come first. The fixed text needs no
  // string built while memory is short.
  err << "duvlog-awards: the machine has not memory enough for this run\n";
  return exit_status::kFailed;
} catch (const std::exception& e) {
  // The one place a failure thrown anywhere in the run is told. Whatever the message quotes (a file's
  // name, a line of the country file) reaches no terminal raw.
  err << "duvlog-awards: " << Shown(e.what(), kShownWhole) << "\n";
  return exit_status::kFailed;
}

}  // namespace duv
