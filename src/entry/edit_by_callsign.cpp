#include "entry/edit_by_callsign.h"

#include <string>
#include <string_view>

#include "entry/edit_card.h"
#include "logstore/field_match.h"
#include "logstore/log_store.h"
#include "logstore/record_fields.h"
#include "logstore/record_scan.h"
#include "screen/console.h"
#include "screen/prompt_line.h"

namespace duv {
namespace {

// Drawn on the screen the ENTER/EDIT choice has just cleared in white on blue.
std::string AskForCallsign(Console& con) {
  con.ClearScreen();
  con.CenterText(1, "****EDIT LOG****");
  con.DrawPanel(3, 26, 5, 54, colour::kRed, colour::kWhite);
  con.Locate(4, 28);
  con.PrintText("WHAT CALLSIGN", Ending::None);
  return UpperCase(PromptLine(con, "", true));
}

// Drawn over whatever the screen shows: the key screen, the last card or the item editor's blue.
void ShowEndOfList(Console& con) {
  con.DrawPanel(22, 28, 24, 50, colour::kBlue, colour::kWhite);
  con.CenterText(23, "****END OF LIST****");
  con.Pause(2);
}

}  // namespace

void EditByCallsign(Context& ctx) {
  const std::string key = AskForCallsign(ctx.console);
  ctx.log.Follow();  // the records there now, other writers' included
  const long long last = ctx.log.RecordCount();
  // The first characters of the whole field, blanks included, as many as the key has: a key longer
  // than the field never matches.
  const FieldPrefix begins(kCallsignField, key);
  ctx.log.BeginPass();
  for (long long i = 1; i <= last; ++i) {
    i = VisitRecords(ctx.log, i, last, [&](std::string_view run) { return begins.First(run, true); });
    if (i > last) break;
    // An edit writes the whole record back: the card shows the record as it is on disk now, not
    // as it was read ahead while an earlier card waited for the operator.
    ctx.log.ReadContactAfresh(i);
    if (!begins.In(BytesOf(ctx.log.CurrentRecord()).data())) continue;
    if (ShowEditCard(ctx, i) == CardOutcome::LeaveToMenu) return;
  }
  ShowEndOfList(ctx.console);
}

}  // namespace duv
