#include "listing/list_whole_log.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "logstore/log_store.h"
#include "logstore/record_fields.h"
#include "screen/console.h"
#include "screen/printer_stream.h"
#include "screen/prompt_line.h"

namespace duv {
namespace {

constexpr int kFirstContactRow = 3;
constexpr int kQuestionRow = 24;  // the line counter after the 21st contact of a page
constexpr double kListingPrinterWidth = 85;

// The fields of a contact line in their order of output: where the screen shows each one and
// whether it goes on paper. Each is put out at its full width, filling blanks included.
struct FieldOut {
  RecordField field;
  int screen_column;
  bool printed;
};

constexpr std::array<FieldOut, 7> kLineFields{{{kCallsignField, 3, true},
                                               {kGridField, 20, true},
                                               {kConfirmedField, 70, true},
                                               {kDateField, 27, true},
                                               {kTimeField, 40, false},
                                               {kMhzField, 53, true},
                                               {kModeField, 63, true}}};

// S or P, either case; every other key passes without a sign. True for the screen.
bool AskForOutput(Console& con) {
  con.ClearScreen();
  con.DrawPanel(3, 19, 7, 58, colour::kRed, colour::kWhite);
  con.CenterText(5, "OUTPUT to SCREEN or PRINTER  (S/P) ");
  con.DrawPanel(11, 13, 13, 66, colour::kRed, colour::kWhite);
  con.CenterText(12, "( please make sure printer is online if printing )");
  for (;;) {
    std::string key = UpperCase(con.WaitKey());
    if (key == "S") return true;
    if (key == "P") return false;
  }
}

void StartPage(Context& ctx, bool to_screen) {
  Console& con = ctx.console;
  con.ClearScreen();
  con.SetColor(colour::kRed, colour::kWhite);
  if (to_screen) {
    con.PrintText("  CALL SIGN        GRID     DATE        TIME        MHZ       MODE  CFM");
    con.PrintText(std::string(75, '='));
  } else {
    ctx.printer.PrinterText("CALL SIGN     GRID         CFM             DATE         MHZ          MODE");
    ctx.printer.PrinterText(std::string(78, '='));
  }
}

void PutContact(Context& ctx, bool to_screen, int row) {
  Console& con = ctx.console;
  for (const FieldOut& out : kLineFields) {
    // The field in place in the record: a listing copies nothing it puts out.
    const std::string_view text = FieldBytes(ctx.log.CurrentRecord(), out.field);
    if (!to_screen) {
      if (!out.printed) continue;
      ctx.printer.PrinterText(text, Ending::NextZone);
    }
    con.Locate(row, out.screen_column);
    con.PrintText(text);
  }
}

// True on "Y", false on "N"; anything else is answered with a tone and a reminder.
bool WantsNextPage(Console& con, bool to_screen) {
  const char* question = to_screen ? "Show next Page (Y/N)?" : "Print next page (Y/N)?";
  for (;;) {
    std::string answer = UpperCase(PromptLine(con, question, false));
    if (answer == "Y") return true;
    if (answer == "N") return false;
    con.Tone(750, 1);
    con.PrintText(" PRESS Y or N");
  }
}

void AwaitContinue(Context& ctx) {
  Console& con = ctx.console;
  con.PrintText("PRESS 'C' TO CONTINUE");
  // The listing is complete: the printer gets it now, while the operator reads the screen.
  con.Present();
  ctx.printer.EndJob();
  while (UpperCase(con.WaitKey()) != "C") {
    con.Tone(850, 2);
    con.Tone(450, 2);
    con.PrintText("I know its a pain, but please.....");
    con.PrintText("PRESS 'C' TO CONTINUE");
  }
}

// Runs the pages; false when the operator answers "N" at a page question.
bool ListPages(Context& ctx, bool to_screen) {
  StartPage(ctx, to_screen);
  int line = kFirstContactRow;
  ctx.log.Follow();  // the records there now, other writers' included
  const long long last = ctx.log.RecordCount();
  ctx.log.BeginPass();
  for (long long i = 1; i <= last; ++i) {
    ctx.log.ReadContact(i);
    ctx.printer.SetPrinterWidth(kListingPrinterWidth);
    PutContact(ctx, to_screen, line);
    // A record cut short by the end of the file is shown as read and ends the listing.
    if (ctx.log.LogAtEnd()) break;
    if (++line == kQuestionRow) {
      if (!WantsNextPage(ctx.console, to_screen)) return false;
      StartPage(ctx, to_screen);
      line = kFirstContactRow;
    }
  }
  return true;
}

}  // namespace

void ListWholeLog(Context& ctx) {
  Console& con = ctx.console;
  const bool outputToScreen = AskForOutput(con);
  con.SetColor(colour::kRed, colour::kWhite);
  if (ListPages(ctx, outputToScreen)) {
    AwaitContinue(ctx);
  } else {
    // Left at a page question: what went to the printer is one finished job all the same.
    ctx.printer.EndJob();
  }
}

}  // namespace duv
