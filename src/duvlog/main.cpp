// The program: the real machine wired to the console, the log opened, the main loop run, and every
// way out (the closing notice, a fatal error, Ctrl+C, a termination signal) ending with the
// terminal's modes restored.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/exit_status.h"
#include "core/failure.h"
#include "core/fatal_error.h"
#include "core/termination.h"
#include "country/country_files.h"
#include "duvlog/check_radio.h"
#include "duvlog/command_line.h"
#include "entry/worked_before.h"
#include "entry/worked_before_terms.h"
#include "logstore/log_check.h"
#include "logstore/log_store.h"
#include "print/printer_factory.h"
#include "radio/hamlib_radio.h"
#include "screen/console.h"
#include "screen/printer_stream.h"
#include "settings/settings_file.h"
#include "shell/run_to_end.h"
#include "sound/speaker_factory.h"
#include "terminal/real_clock.h"
#include "terminal/terminal.h"
#include "terminal/terminal_display.h"
#include "terminal/terminal_keyboard.h"
#include "terminal_text/screen_text.h"

namespace duv {
namespace {

// The screen is one: the terminal is opened only on a terminal (and standard output is set aside
// while it is the program's).
bool KeyboardAndScreenAreTerminal() { return isatty(STDIN_FILENO); }

// Once the terminal is the shell's again: what was set aside, then one plain line for a run ended
// by a fatal failure, or one for a printer that left something unsettled, and one for a radio that
// never answered.
std::string RunReport(const Terminal& terminal, const RunEnding& ending, const PrinterDevice& printer,
                      const Radio* radio, const LogStore& log) {
  std::string report = terminal.SetAsideReport();
  auto add = [&](const std::string& line) {
    if (!line.empty()) report += "duvlog: " + line + "\n";
  };
  if (ending.failure == Failure::LogHeldTooLong) {
    // Who held the log's end, as far as its locks tell.
    add(std::string(HolderName(log.LastHolder())) +
        " held the end of record.dat too long; the contact was not saved");
  } else if (!ending.cause.empty()) {
    add(ending.cause);
  } else {
    add(ending.failure ? FailureInWords(*ending.failure, printer.Account()) : printer.Account());
  }
  if (radio != nullptr) add(radio->Account());
  return report;
}

// The last screen as plain text. When lines follow it, its empty rows at the bottom (whatever their
// colour) are left out, so that the lines take their place instead of pushing the top of the
// screen, where a fatal report may stand, out of sight.
std::string LastScreenText(const Grid& grid, const Terminal& terminal, bool lines_follow) {
  std::string text = ScreenText(grid, terminal.utf8(), terminal.plain_glyphs());
  if (!lines_follow) return text;
  std::size_t rows = grid.size();
  const auto blank = [](const Cell& cell) { return cell.ch == ' ' || cell.ch == 0; };
  while (rows > 0 && std::all_of(grid[rows - 1].begin(), grid[rows - 1].end(), blank)) --rows;
  std::size_t end = 0;
  for (std::size_t row = 0; row < rows; ++row) end = text.find("\r\n", end) + 2;
  text.resize(end);
  return text;
}

int RunStation(Terminal& terminal, Radio* radio, const WorkedBefore* worked_before, Zone zone,
               bool log_on_fuse) {
  TerminalDisplay display(terminal);
  TerminalKeyboard keyboard(terminal, display);
  RealClock clock(zone);
  std::unique_ptr<Speaker> speaker = MakeSpeaker(display);
  std::unique_ptr<PrinterDevice> printer_device = MakePrinterDevice();
  Console console({display, keyboard, clock, *speaker});
  LogStore log;
  PrinterStream printer(*printer_device);
  Context ctx{console, log, printer, radio, worked_before};

  const RunEnding ending = RunToEnd(ctx, kLogFileName, KeyboardAndScreenAreTerminal(), log_on_fuse);
  if (ending.signal != 0) {
    terminal.Restore();
    std::fputs(terminal.SetAsideReport().c_str(), stderr);
    RaiseWithDefaultAction(ending.signal);
  }
  // The last screen stays in the terminal above the shell's prompt: curses' own screen goes with
  // it, so the grid is written out once more as plain text.
  terminal.Restore();
  const std::string report = RunReport(terminal, ending, *printer_device, radio, log);
  const std::string text = LastScreenText(console.grid(), terminal, !report.empty());
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  std::fputs(report.c_str(), stderr);
  return ending.status;
}

}  // namespace
}  // namespace duv

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == duv::kCheckRadio) return duv::CheckRadio(std::cout, std::cerr);
  if (auto status =
          duv::AnswerCommandLine(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr))
    return *status;
  duv::UseLocaleOfEnvironment();
  duv::InstallTerminationHandlers();
  // The settings are read before the screen is taken and the log opened: a line that cannot be
  // read stops the program here, with the screen and the log untouched.
  duv::StartupSettings settings;
  if (auto path = duv::SettingsPath()) settings = duv::LoadSettings(*path, duv::HamlibKnowsModel);
  // Ctrl+C or a termination signal while the settings were read ends the program as anywhere else.
  try {
    duv::ThrowIfTerminationRequested();
  } catch (const duv::TerminationRequested& request) {
    duv::RaiseWithDefaultAction(request.signal());
  }
  if (!settings.error.empty()) {
    std::fprintf(stderr, "duvlog: %s\n", settings.error.c_str());
    return duv::exit_status::kFailed;
  }
  // The worked-before line's country file, read once for the whole run, before the screen is taken:
  // a file that cannot be read stops the program as a bad setting does.
  std::optional<duv::CountryTable> countries;
  std::optional<duv::WorkedBefore> worked_before;
  if (settings.worked_before.on) {
    try {
      countries = duv::LoadCountryTable(duv::StationCountryFolders());
    } catch (const duv::FatalError& error) {
      std::fprintf(stderr, "duvlog: worked-before = on: %s\n", error.what());
      return duv::exit_status::kFailed;
    }
    worked_before.emplace(
        duv::WorkedBefore{settings.worked_before, *countries, settings.marks, duv::AwardTerms()});
  }
  // A log that is a pipe or a device (a symlink to /dev/null, say) would show as an empty log and
  // fail only at the first save: it is named for what it is before the screen is taken. A folder
  // is left to the log's opening, whose fatal report names it.
  std::error_code ignored;
  if (const duv::LogCheck log = duv::CheckLogFile(duv::kLogFileName, duv::Content::Any);
      !log.refusal.empty() && !std::filesystem::is_directory(duv::kLogFileName, ignored)) {
    std::fprintf(stderr, "duvlog: %s cannot be the log: %s.\n", duv::kLogFileName, log.refusal.c_str());
    return 1;
  }
  std::unique_ptr<duv::Radio> radio;
  if (settings.radio)
    radio = std::make_unique<duv::HamlibRadio>(settings.radio->model, settings.radio->device,
                                               settings.radio->speed);
  std::string why;
  std::unique_ptr<duv::Terminal> terminal = duv::Terminal::Open(why);
  if (!terminal) {
    std::fprintf(stderr, "duvlog: %s.\n", why.c_str());
    return duv::exit_status::kFailed;
  }
  try {
    return duv::RunStation(*terminal, radio.get(), worked_before ? &*worked_before : nullptr, settings.zone,
                           settings.log_on_fuse);
  } catch (const std::exception& error) {
    terminal->Restore();
    std::fputs(terminal->SetAsideReport().c_str(), stderr);
    std::fprintf(stderr, "duvlog: %s\n", error.what());
    return duv::exit_status::kFailed;
  }
}
