#include "shell/entry_edit_choice.h"

#include "screen/console.h"

namespace duv {

int EntryEditChoice(Context& ctx) {
  Console& con = ctx.console;
  con.ClearScreen();
  con.DrawPanel(2, 13, 5, 39, colour::kRed, colour::kWhite);
  con.Locate(3, 15);
  con.PrintText("(1) Add New Data");
  con.Locate(4, 15);
  con.PrintText("(2) Edit Existing Data");
  con.SetColor(colour::kWhite, colour::kBlue);
  std::string key;
  do {
    key = con.PollKey();
  } while (key != "1" && key != "2");
  con.ClearScreen();
  return key[0] - '0';
}

}  // namespace duv
