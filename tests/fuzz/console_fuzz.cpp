// Random sequences of console calls with in-range and out-of-range arguments: only "Illegal
// function call", or a Ctrl+C read as a single key, may end them, never a crash, and the cursor and cells
// stay on the 25x80 grid.
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "screen/console.h"
#include "support/fuzz_reader.h"
#include "support/headless.h"

namespace {

using Reader = duv::testing::FuzzReader;

// abort works in builds with NDEBUG too, where assert would vanish, and the fuzzer reports it as a
// crash.
void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // All devices are built anew for each input, so a failing input reproduces alone. The console
  // comes last and is therefore destroyed before the devices it was given.
  duv::HeadlessDisplay display;
  duv::ManualClock clock;
  duv::ScriptedKeyboard keyboard(&clock);
  keyboard.idle_polls_allowed = 1 << 30;
  duv::RecordingSpeaker speaker(&clock);
  duv::Console con({display, keyboard, clock, speaker});
  Reader in{data, size};
  // The try surrounds the whole loop, so the first exception ends the sequence.
  try {
    while (in.size > 0) {
      // The modulus must match the number of cases: byte 27 gives 13, the key poll.
      switch (in.Byte() % 14) {
        case 0:
          con.ClearScreen();
          break;
        case 1:
          con.SetColor(in.Number());
          break;
        case 2: {
          // Drawn in its own statement because C++ leaves the order of argument evaluation open;
          // the same bytes must always make the same call.
          double f = in.Number();
          con.SetColor(f, in.Number());
          break;
        }
        case 3: {
          double r = in.Number();
          con.Locate(r, in.Number());
          break;
        }
        case 4:
          con.LocateColumn(in.Number());
          break;
        case 5: {
          auto t = in.Text();
          con.PrintText(t, static_cast<duv::Ending>(in.Byte() % 3));
          break;
        }
        case 6:
          con.PrintNumber(static_cast<std::int32_t>(in.Byte() << 24 | in.Byte() << 8 | in.Byte()));
          break;
        case 7: {
          double f = in.Number() * 10;
          con.Tone(f, in.Number() / 10);
          break;
        }
        case 8:
          con.Pause(in.Byte() % 3);
          break;
        case 9: {
          double t = in.Number() / 10, l = in.Number() / 4, b = in.Number() / 10, r = in.Number() / 3;
          con.DrawPanel(t, l, b, r, in.Number() / 16, in.Number() / 8);
          break;
        }
        case 10: {
          double r = in.Number();
          con.CenterText(r, in.Text());
          break;
        }
        case 11:
          con.WritePlain(in.Text());
          break;
        case 12:
          con.NewRow();
          break;
        case 13:
          // Typed before the poll, so that the poll can find a key.
          keyboard.Type(in.Text());
          con.PollKey();
          break;
      }
      Check(con.CursorRow() >= 1 && con.CursorRow() <= 25);
      // Column 81 is allowed: it is the position past a filled column 80.
      Check(con.CursorColumn() >= 1 && con.CursorColumn() <= 81);
      Check(con.Foreground() >= 0 && con.Foreground() <= 31);
      Check(con.Background() >= 0 && con.Background() <= 15);
    }
  } catch (const duv::FatalError& e) {
    // Any other failure aborts, and an exception of another type escapes and ends the process.
    Check(e.failure() == duv::Failure::IllegalFunctionCall);
  } catch (const duv::TerminationRequested& e) {
    Check(e.signal() == SIGINT);
  }
  // Reached after a caught exception too. Cells have tighter limits than the current colours:
  // foreground 31 passes above, but a cell may hold at most 15.
  for (const auto& row : con.grid())
    for (const auto& cell : row) Check(cell.foreground <= 15 && cell.background <= 7);
  return 0;
}
