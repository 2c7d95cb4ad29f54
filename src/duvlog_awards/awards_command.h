// duvlog-awards: the award tables on standard output, or the page with the map as a PNG, PDF or
// SVG file, or sent to the default print queue as a PDF job.
#pragma once

#include <ctime>
#include <iosfwd>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "award_map/award_page.h"
#include "core/exit_status.h"
#include "country/country_files.h"
#include "settings/mark_letters.h"
#include "station/contact_time.h"

namespace duv {

struct AwardsCommandLine {
  enum class What { Tables, Help, Version } what = What::Tables;
  std::string log = "record.dat";
  Zone zone = Zone::Local;  // the settings file's zone key, unless --zone gave one
  bool zone_given = false;
  std::optional<std::size_t> band;  // a band slot of the ADIF band table
  std::optional<PictureFormat> format;
  std::string picture;  // the file for --png, --pdf or --svg
  bool print = false;
  // Not options: where the program finds its data, and the marks' letters.
  CountryFolders country_folders;
  std::string coastline_file = kPackagedCoastlines;
  MarkLetters marks;
};

std::variant<AwardsCommandLine, std::string> ParseAwardsCommandLine(const std::vector<std::string>& args);
std::string AwardsUsageText();

// Sends one PDF document to the default print queue and follows it as the listing's jobs are
// followed; throws on a failure, with the message the operator reads.
using PdfPrinter = void (*)(const std::string& pdf);

// `now` is the moment the page is dated with.
int RunAwards(const AwardsCommandLine& command, std::time_t now, std::ostream& out, std::ostream& err,
              PdfPrinter print = nullptr);

// The whole command: arguments, the environment's folders, and standard output and error.
int RunAwardsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                     PdfPrinter print);

}  // namespace duv
