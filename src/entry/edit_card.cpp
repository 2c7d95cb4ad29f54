#include "entry/edit_card.h"

#include <string>

#include "entry/edit_items.h"
#include "logstore/log_store.h"
#include "record_card/record_card.h"
#include "screen/console.h"

namespace duv {

CardOutcome ShowEditCard(Context& ctx, long long i) {
  Console& con = ctx.console;
  con.Tone(700, 1);
  con.Tone(1200, 1);
  DrawRecordCard(con, ctx.log.CurrentRecord(), i, {7, 27, 15, 52}, CardLabels::Plain);
  con.DrawPanel(20, 27, 22, 52, colour::kRed, colour::kWhite);
  con.CenterText(21, "'E'dit  'N'ext  e'X'it");

  // Every key but these three, extended keys included, moves on like "N".
  const std::string key = UpperCase(con.WaitKey());
  if (key == "E") {
    EditItems(ctx, i);
  } else if (key == "X") {
    con.ClearScreen();  // in the card's red: the main menu repaints at once
    con.SetColor(colour::kWhite, colour::kBlue);
    return CardOutcome::LeaveToMenu;
  }
  return CardOutcome::NextMatch;
}

}  // namespace duv
