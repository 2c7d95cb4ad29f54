#include "entry/new_contact_form.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/devices.h"
#include "core/fatal_error.h"
#include "entry/radio_mode_table.h"
#include "entry/worked_before.h"
#include "logstore/log_store.h"
#include "logstore/record_fields.h"
#include "screen/console.h"
#include "screen/prompt_line.h"
#include "station/frequency_text.h"

namespace duv {
namespace {

// Longest the operator waits for the radio at a prompt; a radio this slow offers nothing.
constexpr std::chrono::milliseconds kRadioAnswer(300);

// The prompt text at (row, column), then the answer typed behind its "? ".
std::string Ask(Console& con, int row, int column, std::string_view prompt) {
  con.Locate(row, column);
  con.PrintText(prompt, Ending::None);
  return PromptLine(con, "", true);
}

// As Ask, the line starting out with what the radio says, asked once the prompt is on the screen.
// Without a radio, or with no answer from it, the line starts empty.
template <typename Reading>
std::string AskRadio(Context& ctx, int row, int column, std::string_view prompt, Reading read) {
  if (ctx.radio == nullptr) return Ask(ctx.console, row, column, prompt);
  Console& con = ctx.console;
  con.Locate(row, column);
  con.PrintText(prompt, Ending::None);
  con.Present();
  const std::string offered = read(*ctx.radio);
  return PromptLine(con, "", true, offered);
}

std::string RadioFrequencyText(Radio& radio) {
  const std::optional<double> hz = radio.FrequencyHz(kRadioAnswer);
  return hz ? FrequencyText(*hz) : std::string();
}

std::string RadioModeText(Radio& radio) {
  const std::optional<std::string> mode = radio.Mode(kRadioAnswer);
  return mode ? std::string(LogModeFor(*mode)) : std::string();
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

// The worked-before line: row 6, between the callsign and grid panels' shadow and the date panel,
// in the screen's own colours, blanks to its end so that a longer line before leaves nothing.
constexpr int kLineRow = 6, kLineColumn = 2;
constexpr std::size_t kLineWidth = 78;

void ShowWorkedBefore(Context& ctx, const StationHistory& history, const ThisContact* now) {
  std::string line = WorkedBeforeLine(*ctx.worked_before, history, now, kLineWidth);
  line.resize(kLineWidth, ' ');
  Console& con = ctx.console;
  con.SetColor(colour::kWhite, colour::kBlue);
  con.Locate(kLineRow, kLineColumn);
  con.PrintText(line, Ending::None);
}

// One short tone for what the operator should not miss: a new country, a duplicate.
void Alert(Console& con) { con.Tone(1200, 1); }

// A save that waits for another writer past a second says so, on the cleared screen.
LockWait SavingWait(Console& con, std::chrono::milliseconds deadline) {
  LockWait wait;
  wait.deadline = deadline;
  wait.waiting = [&con](LockHolder holder) {
    con.Locate(3, 1);
    con.PrintText("Waiting for " + std::string(HolderName(holder)) + " to finish writing record.dat....");
    con.Present();
  };
  return wait;
}

}  // namespace

void NewContactForm(Context& ctx) {
  Console& con = ctx.console;

  con.DrawPanel(2, 5, 4, 39, colour::kRed, colour::kWhite);
  std::string callsign;
  do {
    callsign = Ask(con, 3, 7, "Enter Call Sign ");
  } while (callsign.empty());

  // With the key off nothing is read and nothing drawn: the form is as it always was.
  std::optional<StationHistory> history;
  if (ctx.worked_before != nullptr) {
    history = ScanForStation(ctx.log, *ctx.worked_before, callsign);
    ShowWorkedBefore(ctx, *history, nullptr);
    if (history->where && !history->country_worked) Alert(con);
  }

  con.DrawPanel(2, 42, 4, 72, colour::kRed, colour::kWhite);
  std::string grid = Ask(con, 3, 44, "Enter Grid Square ");

  con.DrawPanel(7, 17, 9, 65, colour::kRed, colour::kWhite);
  std::string date = AskWithDefault(con, 8, 19, "Enter Date (ENTER FOR ", con.DateText());
  if (date.empty()) TakeDefault(con, date, con.DateText(), 8, 54);

  con.DrawPanel(12, 17, 14, 65, colour::kRed, colour::kWhite);
  std::string time = AskWithDefault(con, 13, 19, "Enter Time (ENTER FOR ", con.TimeText());
  if (time.empty()) TakeDefault(con, time, con.TimeText(), 13, 52);

  con.DrawPanel(17, 15, 19, 40, colour::kRed, colour::kWhite);
  std::string mhz = AskRadio(ctx, 18, 17, "Enter Mhz ", RadioFrequencyText);

  con.DrawPanel(17, 45, 19, 65, colour::kRed, colour::kWhite);
  std::string mode = AskRadio(ctx, 18, 47, "Enter Mode ", RadioModeText);
  if (history) {
    const ThisContact now = ContactOf(*ctx.worked_before, mhz, mode);
    ShowWorkedBefore(ctx, *history, &now);
    if (VerdictFor(*history, now).dupe) Alert(con);
  }

  con.SetColor(colour::kWhite, colour::kBlue);
  con.DrawPanel(22, 33, 24, 48, colour::kRed, colour::kWhite);
  std::string confirmed = Ask(con, 23, 35, "CONFIRMED");

  const std::array<const std::string*, kRecordFields.size()> answers{&callsign, &grid, &date,     &time,
                                                                     &mhz,      &mode, &confirmed};
  ContactRecord contact = ctx.log.CurrentRecord();
  for (std::size_t i = 0; i < kRecordFields.size(); ++i)
    StoreField(contact, kRecordFields[i], UpperCase(*answers[i]));
  ctx.log.SetCurrentRecord(contact);

  con.SetColor(colour::kWhite, colour::kBlue);
  con.ClearScreen();
  // The number is the one the record gets at the log's end, after whatever other writers added.
  const auto numbered = [&con](long long number) {
    con.Locate(1, 1);
    con.PrintText("Saving Data....(RECORD #", Ending::None);
    con.PrintNumber(number);
    con.PrintText(")");
  };
  for (;;) {
    try {
      ctx.log.AppendContact(SavingWait(con, ctx.log.SaveDeadline()), numbered);
      break;
    } catch (const FatalError& error) {
      if (error.failure() != Failure::LogHeldTooLong) throw;
    }
    // Another writer holds the log's end past the deadline: the contact typed is not given up
    // unless the operator says so.
    con.Locate(5, 1);
    const std::string answer = PromptLine(
        con, std::string(HolderName(ctx.log.LastHolder())) + " still holds record.dat. KEEP WAITING (Y/N)",
        false);
    if (answer != "Y") {
      con.PrintText("CONTACT NOT SAVED");
      con.Pause(2);
      con.ClearScreen();
      return;
    }
  }
  con.Pause(1);
  con.ClearScreen();
}

}  // namespace duv
