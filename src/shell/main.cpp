// The program: the real machine wired to the console, the log opened, the main loop run, and every
// way out (the closing notice, a fatal error, Ctrl+C, a termination signal) ending with the
// terminal's modes restored.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "logstore/log_store.h"
#include "print/printer_factory.h"
#include "radio/hamlib_radio.h"
#include "screen/console.h"
#include "screen/printer_stream.h"
#include "settings/settings_file.h"
#include "shell/command_line.h"
#include "shell/run_to_end.h"
#include "sound/speaker_factory.h"
#include "terminal/real_clock.h"
#include "terminal/terminal.h"
#include "terminal/terminal_display.h"
#include "terminal/terminal_keyboard.h"
#include "terminal/termination.h"
#include "terminal_text/screen_text.h"

namespace duv {
namespace {

bool KeyboardAndScreenAreTerminal() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

int RunStation(Terminal& terminal, Radio* radio) {
  TerminalDisplay display(terminal);
  TerminalKeyboard keyboard(terminal, display);
  RealClock clock;
  std::unique_ptr<Speaker> speaker = MakeSpeaker(display);
  std::unique_ptr<PrinterDevice> printer_device = MakePrinterDevice();
  Console console({display, keyboard, clock, *speaker});
  LogStore log;
  PrinterStream printer(*printer_device);
  Context ctx{console, log, printer, radio};

  const RunEnding ending = RunToEnd(ctx, kLogFileName, KeyboardAndScreenAreTerminal());
  if (ending.signal != 0) {
    terminal.Restore();
    RaiseWithDefaultAction(ending.signal);
  }
  // The last screen stays in the terminal above the shell's prompt: curses' own screen goes with
  // it, so the grid is written out once more as plain text.
  terminal.Restore();
  std::string text = ScreenText(console.grid(), terminal.utf8());
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  return ending.status;
}

}  // namespace
}  // namespace duv

int main(int argc, char** argv) {
  if (auto status =
          duv::AnswerCommandLine(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr))
    return *status;
  duv::UseLocaleOfEnvironment();
  duv::InstallTerminationHandlers();
  // A write past the file-size limit fails with EFBIG, which the log store reports as "Disk full",
  // instead of the signal ending the program with the terminal still taken over.
  signal(SIGXFSZ, SIG_IGN);
  // The settings are read before the screen is taken and the log opened: a line that cannot be
  // read stops the program here, with the screen and the log untouched.
  duv::StartupSettings settings;
  if (auto path = duv::SettingsPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")))
    settings = duv::LoadSettings(*path, duv::HamlibKnowsModel);
  if (!settings.error.empty()) {
    std::fprintf(stderr, "duvlog: %s\n", settings.error.c_str());
    return 2;
  }
  std::unique_ptr<duv::Radio> radio;
  if (settings.radio)
    radio = std::make_unique<duv::HamlibRadio>(settings.radio->model, settings.radio->device,
                                               settings.radio->speed);
  std::string why;
  std::unique_ptr<duv::Terminal> terminal = duv::Terminal::Open(why);
  if (!terminal) {
    std::fprintf(stderr, "duvlog: %s.\n", why.c_str());
    return 1;
  }
  try {
    return duv::RunStation(*terminal, radio.get());
  } catch (const std::exception& error) {
    terminal->Restore();
    std::fprintf(stderr, "duvlog: %s\n", error.what());
    return 1;
  }
}
