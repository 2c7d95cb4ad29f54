#include "search/find_by_callsign.h"

#include <string>
#include <string_view>

#include "logstore/field_match.h"
#include "logstore/log_store.h"
#include "logstore/record_fields.h"
#include "logstore/record_scan.h"
#include "record_card/record_card.h"
#include "screen/console.h"
#include "screen/prompt_line.h"

namespace duv {
namespace {

std::string AskForKey(Console& con) {
  con.SetColor(colour::kWhite, colour::kBlue);
  con.ClearScreen();
  con.DrawPanel(3, 17, 5, 58, colour::kRed, colour::kWhite);
  con.Locate(4, 20);
  return UpperCase(PromptLine(con, "ENTER CALLSIGN TO BE FOUND", true));
}

}  // namespace

void FindByCallsign(Context& ctx) {
  do {
    const std::string key = AskForKey(ctx.console);
    ctx.log.Follow();  // the records there now, other writers' included
    const long long last = ctx.log.RecordCount();
    // The key is looked for from each of the ten positions of the field, its trailing blanks
    // included; a piece cut short by the field's end never equals it. A record's card is shown once,
    // at the first position that holds the key, and the empty key is held at the first position like
    // any other.
    const FieldHolds holds(kCallsignField, key);
    ctx.log.BeginPass();
    for (long long n = 1; n <= last; ++n) {
      n = VisitRecords(ctx.log, n, last, [&](std::string_view run) { return holds.First(run); });
      if (n > last) break;
      ctx.log.ReadContact(n);  // from the block the match was found in
      ShowFoundContact(ctx, n);
    }
  } while (EndOfCallsignSearch(ctx));
}

void ShowFoundContact(Context& ctx, long long n) {
  Console& con = ctx.console;
  con.Tone(700, 1);
  con.Tone(1200, 1);
  DrawRecordCard(con, ctx.log.CurrentRecord(), n, {9, 26, 17, 51}, CardLabels::Plain);
  con.Pause(1);
  con.DrawPanel(20, 22, 22, 56, colour::kRed, colour::kWhite);
  con.CenterText(21, "Press any key to continue...");
  con.WaitKey();
}

bool EndOfCallsignSearch(Context& ctx) {
  Console& con = ctx.console;
  con.SetColor(colour::kWhite, colour::kBlue);
  con.ClearScreen();
  con.DrawPanel(11, 26, 16, 51, colour::kRed, colour::kWhite);
  con.Locate(12, 29);
  con.PrintText("End of Search....");
  for (;;) {
    con.Pause(1);
    con.Locate(14, 29);
    const std::string answer = UpperCase(PromptLine(con, "Find More (Y/N)?", false));
    if (answer == "Y") return true;
    if (answer == "N") {
      con.Pause(1);
      return false;
    }
    con.Locate(15, 30);
    con.PrintText("( pick Y or N )");
    con.Tone(1000, 2);
    con.Tone(400, 2);
  }
}

}  // namespace duv
