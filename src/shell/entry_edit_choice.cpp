#include "shell/entry_edit_choice.h"

#include <cstring>
#include <string>

#include "core/fatal_error.h"
#include "logstore/log_store.h"
#include "screen/console.h"

namespace duv {

int EntryEditChoice(Context& ctx) {
  // Both choices write the log: one that could be opened for reading only is told now, before a
  // contact is typed, not at its save, with the report a refused write of such a log gives.
  if (const int refused = ctx.log.WriteRefused())
    throw FatalError(Failure::PathFileAccessError,
                     std::string(kLogFileName) + " may be read but not written (" + std::strerror(refused) +
                         "): no contact can be added or changed");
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
