#include "shell/main_menu.h"

#include <string>

#include "logstore/log_store.h"
#include "screen/console.h"

namespace duv {
namespace {

void DrawWelcome(Console& con) {
  con.DrawPanel(2, 16, 7, 62, colour::kLightMagenta, colour::kWhite);
  con.Locate(3, 24);
  con.PrintText(" ****** W E L C O M E  ******");
  con.Locate(4, 35);
  con.PrintText("to the");
  con.Locate(5, 32);
  con.PrintText("-  D. U. V. -");
  con.Locate(6, 30);
  con.PrintText("* L O G B O O K * ");
}

void DrawStation(Console& con) {
  con.DrawPanel(10, 17, 12, 61, colour::kBlue, colour::kWhite);
  con.Locate(11, 18);
  con.PrintText(" AMATEUR RADIO STATION (YOUR CALL SIGN)....");
}

void DrawOptions(Console& con) {
  con.DrawPanel(15, 26, 23, 51, colour::kRed, colour::kWhite);
  con.CenterText(16, "CHOOSE YOUR OPTIONS... ");
  static const char* const kOptions[] = {"(1) ENTER/EDIT Log", "(2) FIND Callsign", "(3) FIND Grid square",
                                         "(4) View ENTIRE Log", "(5) QUIT THIS PROGRAM"};
  int row = 18;
  for (const char* option : kOptions) {
    con.Locate(row++, 28);
    con.PrintText(option);
  }
}

// Column 8 holds counts of up to two digits; each further digit moves the start one column left,
// so counts up to 99,999 stay inside the panel.
int RecordCountColumn(long long count) {
  int digits = static_cast<int>(std::to_string(count).size());
  int column = 8 - (digits > 2 ? digits - 2 : 0);
  // 1,234 starts at column 6 and 99,999 at column 5; six digits would give column 4, the panel's
  // edge, so longer counts stay at 5 and grow to the right.
  return column < 5 ? 5 : column;
}

void DrawRecordCount(Console& con, long long count) {
  con.DrawPanel(19, 4, 21, 21, colour::kRed, colour::kWhite);
  con.Locate(20, RecordCountColumn(count));
  con.PrintNumber(count);
  con.PrintText(" RECORD'S");
}

void RepaintClock(Console& con) {
  con.Locate(20, 61);
  con.SetColor(colour::kWhite, colour::kRed);
  con.PrintText(con.TimeText(), Ending::None);
  con.SetColor(colour::kWhite, colour::kBlue);
}

// Another program changed the log: a shortened or replaced log is told on the bottom row.
void FollowTheLog(Context& ctx) {
  Console& con = ctx.console;
  const long long shown = ctx.log.RecordCount();
  ctx.log.Follow();
  const LogStore::Change notice = ctx.log.TakeNotice();
  if (notice == LogStore::Change::kSame && ctx.log.RecordCount() == shown) return;
  DrawRecordCount(con, ctx.log.RecordCount());
  con.SetColor(colour::kWhite, colour::kBlue);
  if (notice == LogStore::Change::kShrunk) {
    con.Locate(25, 1);
    con.PrintText("record.dat was shortened by another program (a backup restored?): " +
                      std::to_string(ctx.log.RecordCount()) + " records now",
                  Ending::None);
  } else if (notice == LogStore::Change::kReplaced) {
    con.Locate(25, 1);
    con.PrintText("record.dat was replaced by another program: the logbook now uses the new file",
                  Ending::None);
  }
}

}  // namespace

int MainMenu(Context& ctx) {
  Console& con = ctx.console;
  con.SetColor(colour::kWhite, colour::kBlue);
  con.ClearScreen();
  DrawWelcome(con);
  DrawStation(con);
  con.SetColor(colour::kWhite, colour::kBlue);
  DrawOptions(con);
  DrawRecordCount(con, ctx.log.RecordCount());
  con.SetColor(colour::kWhite, colour::kBlue);
  con.DrawPanel(19, 56, 21, 72, colour::kRed, colour::kWhite);
  // The time is there from the first frame on, not only after the first wait.
  RepaintClock(con);
  FollowTheLog(ctx);

  for (;;) {
    // Idle, the menu wakes once a second, when the clock it shows turns, and looks at the log.
    std::string key = con.PollKey(con.UntilTheClockTurns());
    if (key.empty()) FollowTheLog(ctx);
    RepaintClock(con);
    if (!key.empty() && (key < "1" || key > "5")) con.Tone(500, 1);
    if (key > "0" && key < "6") return key[0] - '0';
  }
}

}  // namespace duv
