// The log through termination signals, on the real program: ended by SIGTERM or SIGHUP while a line
// is typed or a card waits for its key.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "crash_contacts.h"
#include "logbook_steps.h"
#include "tmux_session.h"

namespace duv::e2e {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// SIGTERM and SIGHUP at the moments the program waits on the operator.

const std::string kFixture =
    MakeContact("W1AW", "FN31", "03-05-1994", "09:05:07", "14.070", "CW", "Y").record +
    MakeContact("K2XYZ", "FN20", "03-05-1994", "09:06:00", "7.030", "CW", "Y").record +
    MakeContact("VE3ABC", "EN93", "03-06-1994", "21:15:00", "14.074", "FT8", "").record;
const Contact kNewContact = MakeContact("k1abc", "fn42", "12-24-1994", "21:05:00", "14.074", "ft8", "y");

// Types a line without Enter and waits until it shows.
void TypeWithoutEnter(TmuxSession& tm, const std::string& prompt, const std::string& text) {
  ASSERT_TRUE(tm.WaitForText(prompt)) << "waiting for " << prompt << "\n" << tm.Screen();
  tm.SendKeys(text);
  ASSERT_TRUE(tm.WaitForText(prompt + text)) << tm.Screen();
}

// From the main menu to the edit card of K2XYZ, found by "k2".
void OpenEditCardOfK2(TmuxSession& tm) {
  tm.SendKeys("1");
  ASSERT_TRUE(tm.WaitForText("(2) Edit Existing Data")) << tm.Screen();
  tm.SendKeys("2");
  Answer(tm, "WHAT CALLSIGN? ", "k2");
  ASSERT_TRUE(tm.WaitForText("'E'dit  'N'ext  e'X'it")) << tm.Screen();
}

// A moment at which the program waits: how to get there from the main menu, and the log after the
// signal.
struct Moment {
  const char* name;
  void (*reach)(TmuxSession& tm);
  std::string log_after;
};

const Moment kMoments[] = {
    {"TypingACallsign",
     [](TmuxSession& tm) {
       OpenNewContactForm(tm);
       TypeWithoutEnter(tm, "Enter Call Sign ? ", "k1ab");
     },
     kFixture},
    {"TypingTheLastButOneAnswer",
     [](TmuxSession& tm) {
       OpenNewContactForm(tm);
       AnswerForm(tm, {kNewContact.answers.begin(), kNewContact.answers.begin() + 5});
       TypeWithoutEnter(tm, "Enter Mode ? ", "ft");
     },
     kFixture},
    {"DuringTheSavingNotice",
     [](TmuxSession& tm) {
       OpenNewContactForm(tm);
       AnswerForm(tm, kNewContact.answers);
       ASSERT_TRUE(tm.WaitForText("Saving Data....(RECORD # 4 )")) << tm.Screen();
     },
     kFixture + kNewContact.record},
    {"SearchCardWaitsForAKey",
     [](TmuxSession& tm) {
       tm.SendKeys("2");
       Answer(tm, "ENTER CALLSIGN TO BE FOUND? ", "2xy");
       ASSERT_TRUE(tm.WaitForText("Press any key to continue...")) << tm.Screen();
       ASSERT_TRUE(tm.WaitForText("CALLSIGN: K2XYZ")) << tm.Screen();
     },
     kFixture},
    {"EditCardWaitsForAKey", [](TmuxSession& tm) { OpenEditCardOfK2(tm); }, kFixture},
    {"TypingAnEditedItem",
     [](TmuxSession& tm) {
       OpenEditCardOfK2(tm);
       if (::testing::Test::HasFatalFailure()) return;
       tm.SendKeys("e");
       ASSERT_TRUE(tm.WaitForText("SELECT ITEM TO EDIT")) << tm.Screen();
       tm.SendKeys("6");
       TypeWithoutEnter(tm, "(6) MODE: ", "ss");
     },
     kFixture},
};

void PrintTo(const Moment& moment, std::ostream* out) { *out << moment.name; }

class SignalAtAMoment : public ::testing::TestWithParam<std::tuple<int, Moment>> {};

TEST_P(SignalAtAMoment, EndsWithTheSignalsStatusAWholeLogAndTheTerminalRestored) {
  const auto& [signal, moment] = GetParam();
  TempDir dir;
  const fs::path log = dir.path() / "record.dat";
  WriteFileBytes(log, kFixture);
  auto tm = Start(dir.path());
  ASSERT_TRUE(MenuShows(*tm, 3)) << tm->Screen();
  moment.reach(*tm);
  if (HasFatalFailure()) return;

  ASSERT_TRUE(tm->Kill(signal));
  EXPECT_EQ(tm->WaitForExit(), 128 + signal) << tm->Screen();
  ExpectTerminalRestored(*tm);
  EXPECT_EQ(ReadFileBytes(log), moment.log_after);

  // The lock went with the program, and a new copy counts every whole record.
  tm.reset();
  auto again = Start(dir.path());
  const int records = static_cast<int>(moment.log_after.size() / kRecordBytes);
  EXPECT_TRUE(MenuShows(*again, records)) << again->Screen();
  EXPECT_EQ(ReadFileBytes(log), moment.log_after);
}

INSTANTIATE_TEST_SUITE_P(TermHup, SignalAtAMoment,
                         ::testing::Combine(::testing::Values(SIGTERM, SIGHUP),
                                            ::testing::ValuesIn(kMoments)),
                         [](const ::testing::TestParamInfo<std::tuple<int, Moment>>& info) {
                           return std::string(std::get<0>(info.param) == SIGTERM ? "Term" : "Hup") + "_" +
                                  std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace duv::e2e
