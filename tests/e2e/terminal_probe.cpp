// A small program for the terminal adapter's end-to-end tests: it shows every cell byte, 0 to 255,
// in rows 1 to 4 (64 a row), "READY" in row 6, and in row 8 the count and bytes of each key text
// it reads ("KEY 3: 0 75"). Key "o" also writes a line to standard output and one, with an escape
// sequence, to standard error, as a library might while the screen is taken. Key "q" ends it with
// status 0.
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "core/termination.h"
#include "screen/console.h"
#include "sound/bell_speaker.h"
#include "terminal/real_clock.h"
#include "terminal/terminal.h"
#include "terminal/terminal_display.h"
#include "terminal/terminal_keyboard.h"

int main() {
  std::setlocale(LC_ALL, "");
  duv::InstallTerminationHandlers();
  std::string why;
  auto terminal = duv::Terminal::Open(why);
  if (!terminal) {
    std::fprintf(stderr, "terminal_probe: %s\n", why.c_str());
    return 1;
  }
  duv::TerminalDisplay display(*terminal);
  duv::TerminalKeyboard keyboard(*terminal, display);
  duv::RealClock clock;
  duv::BellSpeaker speaker(display);
  duv::Console con({display, keyboard, clock, speaker});
  try {
    con.SetColor(7, 0);
    con.ClearScreen();
    for (int b = 0; b < 256; ++b) {
      con.Locate(1 + b / 64, 1 + b % 64);
      con.WriteChar(static_cast<unsigned char>(b));
    }
    con.Locate(6, 1);
    con.PrintText("READY");
    for (int n = 1;; ++n) {
      std::string key = con.WaitTypedKey();
      std::string shown = "KEY " + std::to_string(n) + ":";
      for (unsigned char c : key) shown += " " + std::to_string(c);
      shown.resize(40, ' ');
      con.Locate(8, 1);
      con.PrintText(shown, duv::Ending::None);
      if (key == "o") {
        std::printf("probe %d: to standard output\n", n);
        std::fflush(stdout);
        const std::string line = "probe " + std::to_string(n) + ": to standard error \x1b[2J\n";
        if (write(STDERR_FILENO, line.data(), line.size()) < 0) return 3;
      }
      if (key == "q") break;
    }
    con.Present();
  } catch (const duv::TerminationRequested& request) {
    terminal->Restore();
    duv::RaiseWithDefaultAction(request.signal());
  }
  terminal->Restore();
  std::fputs(terminal->SetAsideReport().c_str(), stderr);
  return 0;
}
