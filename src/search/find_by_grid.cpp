#include "search/find_by_grid.h"

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

#include "logstore/field_match.h"
#include "logstore/log_store.h"
#include "logstore/record_fields.h"
#include "logstore/record_scan.h"
#include "screen/console.h"
#include "screen/prompt_line.h"

namespace duv {
namespace {

std::string AskForGrid(Console& con) {
  con.SetColor(colour::kWhite, colour::kBlue);
  con.ClearScreen();
  con.DrawPanel(3, 10, 5, 51, colour::kRed, colour::kWhite);
  con.Locate(4, 12);
  return UpperCase(PromptLine(con, "ENTER GRID SQUARE WORKED", true));
}

// What the scan saw: whether some record's grid began with the key and some record's did not, which
// kind came first and which last. Only the start of the field counts, its trailing blanks included;
// a key longer than the field's five characters never matches.
struct GridTally {
  bool any = false;
  bool first_found = false;
  bool last_found = false;
  bool some_found = false;
  bool some_missing = false;
};

// Reads every record, a run of them at a time, tallying as it goes. `meanwhile` is called between
// runs. A failing read ends the scan with its failure, the tally holding the records before it.
template <typename Meanwhile>
void TallyGrids(LogStore& log, const FieldPrefix& begins, GridTally& tally, Meanwhile meanwhile) {
  log.Follow();  // the records there now, other writers' included
  log.BeginPass();
  VisitRecords(log, 1, log.RecordCount(), [&](std::string_view run) {
    const std::size_t count = run.size() / kRecordSize;
    if (!tally.any) tally.first_found = begins.In(run.data());
    tally.any = true;
    if (!tally.some_found) tally.some_found = begins.First(run, true) < count;
    if (!tally.some_missing) tally.some_missing = begins.First(run, false) < count;
    tally.last_found = begins.In(run.data() + (count - 1) * kRecordSize);
    meanwhile();
    return count;
  });
}

// The one screen procedure that departs from its step list, for speed: the steps have every record
// write its line, a console write per record, and read the log after both tones; here the log is
// read while the first tone sounds and each line is written once, with the same screen and the same
// tones as the result. Every record writes its line over the same place, so afterwards row 13 tells
// that some record matched and row 12 that some record did not. The two lines never overlap and neither
// scrolls the screen, so writing one again changes no cell: each is written once, in the order the records
// first needed them, and the cursor is left where the last record's line's end of line leaves it (column 1 of
// the row below), so the screen and the cursor stand exactly as if every record had written its line.
void ShowGridAnswer(Console& con, const std::string& key, const GridTally& tally) {
  if (!tally.any) return;
  auto write = [&](bool found) {
    if (found) {
      con.Locate(13, 24);
      con.PrintText(" Found -- ", Ending::None);
      con.PrintText(key);
    } else {
      con.Locate(12, 24);
      con.PrintText("End of search");
    }
    return con.CursorRow();
  };
  const int first_end_row = write(tally.first_found);
  const bool both = tally.some_found && tally.some_missing;
  const int other_end_row = both ? write(!tally.first_found) : first_end_row;
  const int end_row = tally.last_found == tally.first_found ? first_end_row : other_end_row;
  if (con.CursorRow() != end_row || con.CursorColumn() != 1) con.Locate(end_row, 1);
}

// True when the operator asks for another grid.
bool AskFindMore(Console& con) {
  con.DrawPanel(15, 33, 21, 59, colour::kWhite, colour::kRed);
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
    con.DrawPanel(11, 22, 15, 39, colour::kRed, colour::kWhite);
    con.Tone(600, 1);
    // The log is scanned while the first tone sounds; the second is queued the moment the first
    // ends, as if it had waited for it, and the answer is drawn when the scan is done. A failing
    // read is reported after the second tone and the lines of the records read before it, as it
    // always was.
    const FieldPrefix begins(kGridField, key);
    GridTally tally;
    bool second_tone = false;
    auto second_tone_on_time = [&] {
      if (second_tone || con.ToneSounding()) return;
      con.Tone(1000, 1);
      second_tone = true;
    };
    std::exception_ptr failure;
    try {
      TallyGrids(ctx.log, begins, tally, second_tone_on_time);
    } catch (const FatalError&) {
      failure = std::current_exception();
    }
    if (!second_tone) con.Tone(1000, 1);
    ShowGridAnswer(con, key, tally);
    if (failure) std::rethrow_exception(failure);
  } while (AskFindMore(con));
}

}  // namespace duv
