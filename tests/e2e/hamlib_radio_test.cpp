// The hamlib adapter against a real rigctld: answers, the bound on every question, a radio lost
// and found again, and hamlib's diagnostics kept off standard error.
#include "radio/hamlib_radio.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>

#include "logbook_steps.h"
#include "rig_server.h"
#include "support/captured_stderr.h"
#include "tmux_session.h"

namespace duv::e2e {
namespace {

using Steady = std::chrono::steady_clock;
using testing::CapturedStandardError;
constexpr std::chrono::milliseconds kBound(300);

// The locale as the program sets it, the environment's (a UTF-8 one in the tests), before any
// thread starts.
class ProgramLocale : public ::testing::Environment {
 public:
  void SetUp() override { UseLocaleOfEnvironment(); }
};
::testing::Environment* const kProgramLocale = ::testing::AddGlobalTestEnvironment(new ProgramLocale);

RigServer& Tuned(RigServer& rig, const std::string& commands) {
  EXPECT_TRUE(rig.Tune(commands));
  return rig;
}

TEST(HamlibRadio, HamlibKnowsTheDummyAndTheNetworkRadioAndNoInventedModel) {
  EXPECT_TRUE(HamlibKnowsModel(1));
  EXPECT_TRUE(HamlibKnowsModel(2));
  EXPECT_FALSE(HamlibKnowsModel(0));
  EXPECT_FALSE(HamlibKnowsModel(31337));
  EXPECT_FALSE(HamlibKnowsModel(-1));
}

TEST(HamlibRadio, AnswersWithTheFrequencyAndModeTheRadioIsTunedTo) {
  RigServer rig;
  Tuned(rig, "F 14074000 M USB 2400");
  HamlibRadio radio(2, rig.Address(), std::nullopt);
  const auto first = Steady::now();
  EXPECT_EQ(radio.FrequencyHz(kBound), 14'074'000.0);
  const auto opened = Steady::now();
  EXPECT_EQ(radio.Mode(kBound), "USB");
  const auto asked = Steady::now();
  std::printf(
      "first question (the radio opened): %lld us, the next: %lld us\n",
      static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(opened - first).count()),
      static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(asked - opened).count()));
  // Each question goes to the radio itself: a change shows at once.
  Tuned(rig, "F 7074500 M CWR 500");
  EXPECT_EQ(radio.FrequencyHz(kBound), 7'074'500.0);
  EXPECT_EQ(radio.Mode(kBound), "CWR");
  Tuned(rig, "M PKTUSB 3000");
  EXPECT_EQ(radio.Mode(kBound), "PKTUSB");
}

TEST(HamlibRadio, ARadioLostIsAnsweredWithNothingAndOpenedAgainWhenItIsBack) {
  TempDir dir;
  CapturedStandardError errors(dir.path() / "stderr.txt");
  auto rig = std::make_unique<RigServer>();
  Tuned(*rig, "F 14074000 M USB 2400");
  const int port = rig->port();
  HamlibRadio radio(2, rig->Address(), std::nullopt);
  EXPECT_EQ(radio.FrequencyHz(kBound), 14'074'000.0);
  rig->Stop();
  EXPECT_EQ(radio.FrequencyHz(kBound), std::nullopt);
  EXPECT_EQ(radio.Mode(kBound), std::nullopt);
  // A new server on the same port: the next questions find it.
  rig.reset();
  std::optional<double> back;
  for (int attempt = 0; attempt < 20 && !back; ++attempt) {
    const std::string started =
        ShellOutput("rigctld -m 1 -T 127.0.0.1 -t " + std::to_string(port) + " >/dev/null 2>&1 & echo $!");
    const int pid = std::stoi(started);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ShellOutput("rigctl -m 2 -r 127.0.0.1:" + std::to_string(port) + " F 21074000");
    back = radio.FrequencyHz(kBound);
    kill(pid, SIGTERM);
  }
  EXPECT_EQ(back, 21'074'000.0);
  EXPECT_EQ(errors.Text(), "");
}

TEST(HamlibRadio, ARadioThatDoesNotAnswerHoldsNoQuestionPastTheBoundAndItsLateAnswersAreDropped) {
  RigServer rig;
  Tuned(rig, "F 14074000 M USB 2400");
  HamlibRadio radio(2, rig.Address(), std::nullopt);
  ASSERT_EQ(radio.FrequencyHz(kBound), 14'074'000.0);
  rig.Freeze();
  long long longest = 0;
  for (int i = 0; i < 6; ++i) {
    const auto asked = Steady::now();
    EXPECT_EQ(i % 2 == 0 ? radio.FrequencyHz(kBound).has_value() : radio.Mode(kBound).has_value(), false);
    longest = std::max<long long>(
        longest, std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - asked).count());
  }
  std::printf("longest question to a radio that does not answer: %lld ms\n", longest);
  EXPECT_GE(longest, 300);
  EXPECT_LT(longest, 500);  // room for a loaded machine to wake the screen's thread
  rig.Thaw();
  ASSERT_TRUE(rig.Tune("F 28074000 M LSB 2400"));
  // Whatever hamlib still had on its way from the frozen questions, no answer is an old one.
  std::optional<double> hz;
  std::optional<std::string> mode;
  const auto deadline = Steady::now() + std::chrono::seconds(20);
  while ((!hz || !mode) && Steady::now() < deadline) {
    hz = radio.FrequencyHz(kBound);
    mode = radio.Mode(kBound);
    if (hz) {
      EXPECT_EQ(*hz, 28'074'000.0);
    }
    if (mode) {
      EXPECT_EQ(*mode, "LSB");
    }
  }
  EXPECT_EQ(hz, 28'074'000.0);
  EXPECT_EQ(mode, "LSB");
}

// The threads this process has now.
std::ptrdiff_t ThreadCount() {
  return std::distance(std::filesystem::directory_iterator("/proc/self/task"), {});
}

// A question still in hamlib when the radio goes is waited for: the worker ends with the radio,
// instead of being left to close the radio while the program exits.
TEST(HamlibRadio, AQuestionInFlightAtTheEndIsWaitedForAndTheWorkerEndsWithTheRadio) {
  RigServer rig;
  Tuned(rig, "F 14074000 M USB 2400");
  // A radio that answered and went in peace first: whatever threads the process starts once (a
  // sanitizer's own) are counted in the threads it has without a radio.
  {
    HamlibRadio radio(2, rig.Address(), std::nullopt);
    ASSERT_EQ(radio.FrequencyHz(kBound), 14'074'000.0);
  }
  const std::ptrdiff_t before = ThreadCount();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    rig.Thaw();
    {
      HamlibRadio radio(2, rig.Address(), std::nullopt);
      ASSERT_EQ(radio.FrequencyHz(kBound), 14'074'000.0);
      rig.Freeze();
      // Given up on at once, so that the worker is still waiting for the reply as the radio goes.
      EXPECT_EQ(radio.FrequencyHz(std::chrono::milliseconds(1)), std::nullopt);
    }
    EXPECT_EQ(ThreadCount(), before);
  }
}

TEST(HamlibRadio, ASerialDeviceThatIsNotThereGivesNothingQuickly) {
  TempDir dir;
  CapturedStandardError errors(dir.path() / "stderr.txt");
  // A radio on a serial line (hamlib model 1035), on a device that does not exist.
  HamlibRadio radio(1035, (dir.path() / "ttyNone").string(), 9600);
  const auto asked = Steady::now();
  EXPECT_EQ(radio.FrequencyHz(kBound), std::nullopt);
  EXPECT_LE(Steady::now() - asked, kBound + std::chrono::milliseconds(50));
  EXPECT_EQ(errors.Text(), "");
}

}  // namespace
}  // namespace duv::e2e
