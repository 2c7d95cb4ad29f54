#include "search/find_by_grid.h"

#include <string>
#include <string_view>

#include "logstore/log_store.h"
#include "logstore/record_fields.h"
#include "screen/console.h"
#include "screen/prompt_line.h"

namespace duv {
namespace {

std::string AskForGrid(Console& con) {
  con.SetColor(7, 1);
  con.ClearScreen();
  con.DrawPanel(3, 10, 5, 51, 4, 7);
  con.Locate(4, 12);
  return UpperCase(PromptLine(con, "ENTER GRID SQUARE WORKED", true));
}

// Only the start of the field counts, its trailing blanks included; a key longer than the field's five
// characters never matches.
bool GridBeginsWithKey(std::string_view grid_field, std::string_view key) {
  return grid_field.substr(0, key.size()) == key;
}

// The one screen procedure that departs from its step list, for speed: the steps have every record
// write its line, a console write per record, and here each line is written once, with the same
// screen as the result, cell for cell. Every record writes its line over the same place, so
// afterwards row 13 tells that some record matched and row 12 that some record did not. The two
// lines never overlap and neither scrolls the screen, so writing one again changes no cell: each is
// written the first time it is needed, and after that a record only puts the cursor where its
// line's end of line leaves it (column 1 of the row below), so the screen and the cursor stand
// exactly as if every record had written its line.
void ScanGrids(Context& ctx, const std::string& key) {
  Console& con = ctx.console;
  int found_end_row = 0;  // where each line's end of line leaves the cursor, once it has been written
  int not_found_end_row = 0;
  const long long last = ctx.log.recordCount();
  ctx.log.BeginPass();
  for (long long n = 1; n <= last; ++n) {
    ctx.log.ReadContact(n);
    const ContactRecord& record = ctx.log.currentRecord;
    const bool found = GridBeginsWithKey(FieldBytes(record, kGridField), key);
    int& end_row = found ? found_end_row : not_found_end_row;
    if (end_row != 0) {
      if (con.CursorRow() != end_row || con.CursorColumn() != 1) con.Locate(end_row, 1);
      continue;
    }
    if (found) {
      con.Locate(13, 24);
      con.PrintText(" Found -- ", Ending::None);
      con.PrintText(key);
    } else {
      con.Locate(12, 24);
      con.PrintText("End of search");
    }
    end_row = con.CursorRow();
  }
}

// True when the operator asks for another grid.
bool AskFindMore(Console& con) {
  con.DrawPanel(15, 33, 21, 59, 7, 4);
  con.Locate(16, 35);
  con.PrintText("Would You like to");
  con.Pause(2);
  for (;;) {
    con.Locate(18, 35);
    const std::string answer = UpperCase(PromptLine(con, "Find more Grids (Y/N)?", false));
    if (answer == "Y") return true;
    if (answer == "N") {
      con.Pause(2);
      return false;
    }
    con.Tone(800, 1);
    con.Tone(400, 2);
    con.Locate(20, 35);
    con.PrintText("Please pick ( Y OR N )");
  }
}

}  // namespace

void FindByGrid(Context& ctx) {
  Console& con = ctx.console;
  do {
    const std::string key = AskForGrid(con);
    con.DrawPanel(11, 22, 15, 39, 4, 7);
    con.Tone(600, 1);
    con.Tone(1000, 1);
    ScanGrids(ctx, key);
  } while (AskFindMore(con));
}

}  // namespace duv
