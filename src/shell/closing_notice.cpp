/*
 * Ends a normal run by closing the log and the printer, then painting two panels with lines of
 * text on a cleared screen and holding it for a moment.
 */
#include "shell/closing_notice.h"

#include "logstore/log_store.h"
#include "screen/console.h"
#include "screen/printer_stream.h"

namespace duv {
namespace {

// The maker's address: a street line of 17 characters and a town line of 21, both fictional.
constexpr std::string_view kStreetLine = " 42 Dipole Street";
constexpr std::string_view kTownLine = " Coaxville, ZZ 00000 ";
// The counts include the blanks at the ends: from columns 30 and 28 the lines end in columns 46
// and 48, inside the panel's right edge at 51.
static_assert(kStreetLine.size() == 17 && kTownLine.size() == 21);

}  // namespace

void ClosingNotice(Context& ctx) {
  ctx.log.CloseLog();
  // A FatalError from this close is not caught here, so RunToEnd reports it and ends with status
  // 1, the notice undrawn.
  ctx.printer.Close();

  Console& con = ctx.console;
  con.SetColor(colour::kWhite, colour::kBlue);
  con.ClearScreen();
  con.DrawPanel(4, 15, 22, 64, colour::kMagenta, colour::kWhite);
  const std::pair<int, std::string_view> request[] = {{6, "You've read all this stuff before, but it does "},
                                                      {7, "take time to write one of these things.... "},
                                                      {8, " "},
                                                      {9, " "}};
  for (auto [row, text] : request) {
    con.Locate(row, 17);
    con.PrintText(text);
  }
  con.DrawPanel(11, 25, 15, 51, colour::kMagenta, colour::kWhite);
  con.Locate(12, 31);
  con.PrintText(" -D.U.V.- LOG");
  con.Locate(13, 30);
  con.PrintText(kStreetLine);
  con.Locate(14, 28);
  con.PrintText(kTownLine);
  const std::pair<int, std::string_view> brings[] = {{18, ""},
                                                     {19, "  "},
                                                     {20, " with Your CALL on the opening page, and also "},
                                                     {21, "  any new information/upgrades with DIDEDI ! "}};
  for (auto [row, text] : brings) {
    con.Locate(row, 17);
    con.PrintText(text);
  }
  // The grid stays as drawn, since RunStation writes it out as text once the terminal is restored.
  con.Pause(6);
}

}  // namespace duv
