// The ways the logbook is ended from outside its menu: Ctrl+C at every screen that reads single
// keys, and every signal whose default action ends a program. Each ends it with the log closed and
// whole and the terminal given back: cursor shown, echo and line mode on, the shell's screen back.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>

#include "logbook_steps.h"
#include "tmux_session.h"

namespace duv::e2e {
namespace {

const std::string kFixture = FixtureRecord("W1AW", "FN31", "CW") + FixtureRecord("K2XYZ", "FN20", "CW");

struct Logbook : LogFolder {
  Logbook() : LogFolder(kFixture) {}
  bool Shows(const std::string& text) { return tm.WaitForText(text); }
  TmuxSession tm{{DUVLOG_BINARY}, dir.path()};
};

bool AtMenu(Logbook& book) { return book.tm.WaitUntil(MenuShown); }

bool AtEntryEditChoice(Logbook& book) {
  if (!AtMenu(book)) return false;
  book.tm.SendKeys("1");
  return book.Shows("(2) Edit Existing Data");
}

bool AtScreenOrPrinter(Logbook& book) {
  if (!AtMenu(book)) return false;
  book.tm.SendKeys("4");
  return book.Shows("(S/P)");
}

bool AtTheListingsEnd(Logbook& book) {
  if (!AtScreenOrPrinter(book)) return false;
  book.tm.SendKeys("S");
  return book.Shows("PRESS 'C' TO CONTINUE");
}

bool AtTheFoundCard(Logbook& book) {
  if (!AtMenu(book)) return false;
  book.tm.SendKeys("2");
  Answer(book.tm, "ENTER CALLSIGN TO BE FOUND? ", "K2XYZ");
  return book.Shows("Press any key to continue...");
}

bool AtTheEditCard(Logbook& book) {
  if (!AtEntryEditChoice(book)) return false;
  book.tm.SendKeys("2");
  Answer(book.tm, "WHAT CALLSIGN? ", "k2");
  return book.Shows("'E'dit  'N'ext  e'X'it");
}

bool AtTheItemList(Logbook& book) {
  if (!AtTheEditCard(book)) return false;
  book.tm.SendKeys("e");
  return book.Shows("SELECT ITEM TO EDIT");
}

struct SingleKeyScreen {
  const char* name;
  std::function<bool(Logbook&)> reach;
};

void PrintTo(const SingleKeyScreen& screen, std::ostream* out) { *out << screen.name; }

class CtrlC : public ::testing::TestWithParam<SingleKeyScreen> {};

TEST_P(CtrlC, EndsTheProgramAsTheSignalWouldWithTheTerminalGivenBack) {
  Logbook book;
  ASSERT_TRUE(GetParam().reach(book)) << book.tm.Screen();
  book.tm.SendKey("C-c");
  const std::optional<int> status = book.tm.WaitForExit();
  ASSERT_TRUE(status) << "still running after Ctrl+C:\n" << book.tm.Screen();
  EXPECT_EQ(*status, 128 + SIGINT);
  ExpectTerminalRestored(book.tm);
  EXPECT_EQ(book.LogBytes(), kFixture);
}

INSTANTIATE_TEST_SUITE_P(EverySingleKeyScreen, CtrlC,
                         ::testing::Values(SingleKeyScreen{"main_menu", AtMenu},
                                           SingleKeyScreen{"entry_or_edit", AtEntryEditChoice},
                                           SingleKeyScreen{"screen_or_printer", AtScreenOrPrinter},
                                           SingleKeyScreen{"listing_end", AtTheListingsEnd},
                                           SingleKeyScreen{"found_card", AtTheFoundCard},
                                           SingleKeyScreen{"edit_card", AtTheEditCard},
                                           SingleKeyScreen{"item_list", AtTheItemList}),
                         [](const auto& info) { return std::string(info.param.name); });

class FatalSignal : public ::testing::TestWithParam<int> {};

// Sent from outside (SIGQUIT, SIGUSR1, ...) or as a fault of the program's own would raise it
// (SIGSEGV, SIGABRT): the program still ends by the signal, and the terminal is the shell's again.
TEST_P(FatalSignal, EndsTheProgramByTheSignalWithTheTerminalGivenBack) {
  const int signal = GetParam();
  Logbook book;
  ASSERT_TRUE(AtTheEditCard(book)) << book.tm.Screen();
  ASSERT_TRUE(book.tm.Kill(signal));
  const std::optional<int> status = book.tm.WaitForExit();
  ASSERT_TRUE(status) << "still running after signal " << signal << ":\n" << book.tm.Screen();
  EXPECT_EQ(*status, 128 + signal);
  ExpectTerminalRestored(book.tm);
  EXPECT_EQ(book.LogBytes(), kFixture);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, FatalSignal,
                         ::testing::Values(SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF,
                                           SIGXCPU, SIGRTMIN, SIGSEGV, SIGABRT, SIGBUS, SIGFPE),
                         [](const auto& info) {
                           const char* name = sigabbrev_np(info.param);
                           return std::string(name != nullptr ? name : "RTMIN");
                         });

}  // namespace
}  // namespace duv::e2e
