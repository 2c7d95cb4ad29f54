#include "entry/new_contact_form.h"

#include <string>
#include <string_view>

#include "logstore/log_store.h"
#include "screen/console.h"
#include "screen/prompt_line.h"

namespace duv {
namespace {

// The prompt text at (row, column), then the answer typed behind its "? ".
std::string Ask(Console& con, int row, int column, std::string_view prompt) {
  con.Locate(row, column);
  con.PrintText(prompt, Ending::None);
  return PromptLine(con, "", true);
}

// The date and time prompts offer a default: "(ENTER FOR <default>)".
std::string AskWithDefault(Console& con, int row, int column, std::string_view prompt,
                           const std::string& offered) {
  con.Locate(row, column);
  con.PrintText(prompt, Ending::None);
  con.PrintText(offered, Ending::None);
  con.PrintText(")", Ending::None);
  return PromptLine(con, "", true);
}

// An empty answer takes the default as it reads at that moment, shown where a typed answer stands.
void TakeDefault(Console& con, std::string& answer, const std::string& now, int row, int column) {
  answer = now;
  con.Locate(row, column);
  con.PrintText(answer);
}

}  // namespace

void NewContactForm(Context& ctx) {
  Console& con = ctx.console;

  con.DrawPanel(2, 5, 4, 39, 4, 7);
  std::string callsign;
  do {
    callsign = Ask(con, 3, 7, "Enter Call Sign ");
  } while (callsign.empty());

  con.DrawPanel(2, 42, 4, 72, 4, 7);
  std::string grid = Ask(con, 3, 44, "Enter Grid Square ");

  con.DrawPanel(7, 17, 9, 65, 4, 7);
  std::string date = AskWithDefault(con, 8, 19, "Enter Date (ENTER FOR ", con.DateText());
  if (date.empty()) TakeDefault(con, date, con.DateText(), 8, 54);

  con.DrawPanel(12, 17, 14, 65, 4, 7);
  std::string time = AskWithDefault(con, 13, 19, "Enter Time (ENTER FOR ", con.TimeText());
  if (time.empty()) TakeDefault(con, time, con.TimeText(), 13, 52);

  con.DrawPanel(17, 15, 19, 40, 4, 7);
  std::string mhz = Ask(con, 18, 17, "Enter Mhz ");

  con.DrawPanel(17, 45, 19, 65, 4, 7);
  std::string mode = Ask(con, 18, 47, "Enter Mode ");

  con.SetColor(7, 1);
  con.DrawPanel(22, 33, 24, 48, 4, 7);
  std::string confirmed = Ask(con, 23, 35, "CONFIRMED");

  ContactRecord& record = ctx.log.currentRecord;
  StoreField(record.callsign, UpperCase(callsign));
  StoreField(record.grid, UpperCase(grid));
  StoreField(record.date, UpperCase(date));
  StoreField(record.time, UpperCase(time));
  StoreField(record.mhz, UpperCase(mhz));
  StoreField(record.mode, UpperCase(mode));
  StoreField(record.confirmed, UpperCase(confirmed));

  ctx.log.RaiseRecordCount();
  long long number = ctx.log.recordCount();
  con.SetColor(7, 1);
  con.ClearScreen();
  con.PrintText("Saving Data....(RECORD #", Ending::None);
  con.PrintNumber(number);
  con.PrintText(")");
  ctx.log.WriteContact(number);
  con.Pause(1);
  con.ClearScreen();
}

}  // namespace duv
