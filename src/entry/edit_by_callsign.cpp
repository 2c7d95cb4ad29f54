#include "entry/edit_by_callsign.h"

#include <string>
#include <string_view>

#include "entry/edit_card.h"
#include "logstore/log_store.h"
#include "logstore/record_fields.h"
#include "screen/console.h"
#include "screen/prompt_line.h"

namespace duv {
namespace {

// Drawn on the screen the ENTER/EDIT choice has just cleared in white on blue.
std::string AskForCallsign(Console& con) {
  con.ClearScreen();
  con.CenterText(1, "****EDIT LOG****");
  con.DrawPanel(3, 26, 5, 54, 4, 7);
  con.Locate(4, 28);
  con.PrintText("WHAT CALLSIGN", Ending::None);
  return UpperCase(PromptLine(con, "", true));
}

// The first characters of the whole field, blanks included, as many as the key has: a key longer
// than the field never matches.
bool CallsignBeginsWithKey(std::string_view callsign_field, std::string_view key) {
  return callsign_field.substr(0, key.size()) == key;
}

// Drawn over whatever the screen shows: the key screen, the last card or the item editor's blue.
void ShowEndOfList(Console& con) {
  con.DrawPanel(22, 28, 24, 50, 1, 7);
  con.CenterText(23, "****END OF LIST****");
  con.Pause(2);
}

}  // namespace

void EditByCallsign(Context& ctx) {
  const std::string key = AskForCallsign(ctx.console);
  const long long last = ctx.log.recordCount();
  ctx.log.BeginPass();
  for (long long i = 1; i <= last; ++i) {
    ctx.log.ReadContact(i);
    if (!CallsignBeginsWithKey(FieldBytes(ctx.log.currentRecord, kCallsignField), key)) continue;
    // An edit writes the whole record back: the card shows the record as it is on disk now, not
    // as it was read ahead while an earlier card waited for the operator.
    ctx.log.ReadContactAfresh(i);
    if (!CallsignBeginsWithKey(FieldBytes(ctx.log.currentRecord, kCallsignField), key)) continue;
    if (ShowEditCard(ctx, i) == CardOutcome::LeaveToMenu) return;
  }
  ShowEndOfList(ctx.console);
}

}  // namespace duv
