// Another program that ignores the log's lock (an editor, dd, a restore from a backup) changes
// record.dat while the logbook runs: the next pass over the log reads what is on disk, and the
// editor writes back what it showed, never older bytes read ahead before the change.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "entry/edit_by_callsign.h"
#include "listing/list_whole_log.h"
#include "logstore/read_ahead.h"
#include "search/find_by_callsign.h"
#include "search/find_by_grid.h"
#include "support/test_station.h"
#include "support/watched_station.h"

namespace duv::testing {
namespace {

// The station's keys, with the other program's write made just before the logbook takes key
// number `change_at` (from 1); a picture of the screen kept at every key taken.
class KeysBesideAnotherProgram : public Keyboard {
 public:
  KeysBesideAnotherProgram(ScriptedKeyboard& keys, HeadlessDisplay& display)
      : keys_(keys), display_(display) {}

  std::string NextKey(std::chrono::milliseconds wait) override {
    if (keys_.pending() > 0 && ++taken_ == change_at) change();
    std::string key = keys_.NextKey(wait);
    if (!key.empty()) screens.push_back(display_.last_grid);
    return key;
  }
  void DiscardPending() override { keys_.DiscardPending(); }

  int change_at = 0;
  std::function<void()> change;
  std::vector<Grid> screens;

 private:
  ScriptedKeyboard& keys_;
  HeadlessDisplay& display_;
  int taken_ = 0;
};

// Record n rewritten in place, as dd conv=notrunc would, through a file handle of its own.
void WriteBehindTheLock(const std::filesystem::path& log, long long n, const std::string& record) {
  std::fstream file(log, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(static_cast<std::streamoff>((n - 1) * 45));
  file.write(record.data(), static_cast<std::streamsize>(record.size()));
  ASSERT_TRUE(file.good());
}

const std::string kBefore[] = {RecordBytes("Q1AAA", "FN31", "03-05-1994", "09:05:07", "14.070", "CW", "Y"),
                               RecordBytes("Q1BBB", "FN32", "03-05-1994", "09:06:07", "7.030", "CW", "N"),
                               RecordBytes("Q1CCC", "FN33", "03-05-1994", "09:07:07", "3.560", "CW", "Y")};
const std::string kChanged = RecordBytes("K9OUT", "EM77", "12-24-2026", "03:00:00", "10.136", "FT8", "Y");

bool AnyScreenShows(const std::vector<Grid>& screens, int row, int column, const std::string& text) {
  for (const Grid& grid : screens)
    if (TextOf(grid, row, column, static_cast<int>(text.size())) == text) return true;
  return false;
}

struct Case {
  const char* what;
  std::string keys;
  int change_at;  // the key before which the other program writes record 2
  std::function<void(Context&)> screens;
  std::function<void(const KeysBesideAnotherProgram&, const Console&, const std::string& log)> check;
};

TEST(OutsideChange, EachPassReadsTheLogAsItIsOnDisk) {
  const std::string grid_check_first = "ZZ99\rN\r";  // reads every record, finds nothing
  auto grid_check_then = [](const std::function<void(Context&)>& next) {
    return [next](Context& ctx) {
      FindByGrid(ctx);
      ctx.console.SetColor(7, 1);
      ctx.console.ClearScreen();
      next(ctx);
    };
  };
  const Case cases[] = {
      {"callsign search after a grid check", grid_check_first + "K9OUT\r N\r", 8,
       grid_check_then(FindByCallsign),
       [](const auto& keys, const Console&, const std::string&) {
         EXPECT_TRUE(AnyScreenShows(keys.screens, 10, 28, "CALLSIGN: K9OUT"))
             << "no card for the changed record";
       }},
      {"grid check after a grid check", grid_check_first + "EM77\rN\r", 8, grid_check_then(FindByGrid),
       [](const auto& keys, const Console&, const std::string&) {
         EXPECT_TRUE(AnyScreenShows(keys.screens, 13, 24, " Found -- EM77"));
       }},
      {"listing after a grid check", grid_check_first + "SC", 8, grid_check_then(ListWholeLog),
       [](const auto& keys, const Console&, const std::string&) {
         EXPECT_TRUE(AnyScreenShows(keys.screens, 4, 3, "K9OUT     "));
       }},
      {"editor after a grid check", grid_check_first + "K9\rE6ssb\rN\r", 8, grid_check_then(EditByCallsign),
       [](const auto&, const Console&, const std::string& log) {
         EXPECT_EQ(log.substr(45, 45), kChanged.substr(0, 40) + "ssb " + kChanged.substr(44));
       }},
      // Within one pass: the other program writes while the first card waits for its key.
      {"editor, record changed while an earlier card waits", "\rNE6ssb\rN\rN", 2, EditByCallsign,
       [](const auto& keys, const Console&, const std::string& log) {
         EXPECT_TRUE(AnyScreenShows(keys.screens, 8, 29, "CALLSIGN: K9OUT")) << "the card of record 2";
         EXPECT_EQ(log.substr(45, 45), kChanged.substr(0, 40) + "ssb " + kChanged.substr(44))
             << "the edit keeps the other program's change";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestStation st(kBefore[0] + kBefore[1] + kBefore[2]);
    KeysBesideAnotherProgram keys(st.keyboard, st.display);
    Console console{Devices{st.display, keys, st.clock, st.speaker}};
    Context ctx{console, st.log, st.printer};
    keys.change_at = c.change_at;
    keys.change = [&] { WriteBehindTheLock(st.log_path, 2, kChanged); };
    st.keyboard.Type(c.keys);
    console.SetColor(7, 1);
    console.ClearScreen();
    c.screens(ctx);
    EXPECT_EQ(st.keyboard.pending(), 0u) << console.Dump();
    c.check(keys, console, st.LogBytes());
    EXPECT_EQ(st.LogBytes().substr(0, 45), kBefore[0]);
    EXPECT_EQ(st.LogBytes().substr(90), kBefore[2]);
  }
}

// Cut short by the other program while a card waits, in the middle of the pass: the rest of the
// pass reads what is left (nothing, past the new end) and ends as always, without a fault. The last
// record matched before the cut; it is gone, so its card is not shown.
TEST(OutsideChange, ALogCutShortDuringAPassEndsItWithoutAFault) {
  const long long records = 2 * static_cast<long long>(ReadAhead::kBlockBytes / 45) + 10;
  std::string bytes;
  for (long long i = 1; i <= records; ++i)
    bytes += RecordBytes(i == 1 || i == records ? "Q1CUT" : "W" + std::to_string(i), "FN31");
  TestStation st(bytes);
  KeysBesideAnotherProgram keys(st.keyboard, st.display);
  Console console{Devices{st.display, keys, st.clock, st.speaker}};
  Context ctx{console, st.log, st.printer};
  keys.change_at = 7;  // the key that leaves the first card
  keys.change = [&] { std::filesystem::resize_file(st.log_path, 5 * 45); };
  st.keyboard.Type("Q1CUT\r N\r");
  console.SetColor(7, 1);
  console.ClearScreen();
  FindByCallsign(ctx);
  EXPECT_EQ(st.keyboard.pending(), 0u) << console.Dump();
  EXPECT_TRUE(AnyScreenShows(keys.screens, 14, 29, "Find More (Y/N)?")) << console.Dump();
  EXPECT_EQ(std::filesystem::file_size(st.log_path), 5u * 45);
}

}  // namespace
}  // namespace duv::testing
