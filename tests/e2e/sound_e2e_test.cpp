// The program's tones in the real binary: on the sound device when there is one (ALSA's default
// device pointed at a WAV file for this run), otherwise the terminal's bell, once per tone.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>
#include <thread>

#include "logbook_steps.h"
#include "tmux_session.h"

namespace duv::e2e {
namespace {

namespace fs = std::filesystem;

// The program started with ALSA reading only `config`, outside any SSH session.
std::map<std::string, std::string> SoundEnvironment(const fs::path& dir, const std::string& config) {
  fs::path rc = dir / "asoundrc";
  WriteFileBytes(rc, config);
  return {{"ALSA_CONFIG_PATH", rc.string()}, {"SSH_CONNECTION", ""}, {"SSH_CLIENT", ""}, {"SSH_TTY", ""}};
}

double StatField(const std::string& stat, const std::string& field) {
  std::smatch match;
  if (!std::regex_search(stat, match, std::regex(field + R"(\s*:\s+(-?[0-9.]+))"))) return -1;
  return std::stod(match[1]);
}

TEST(Sound, AWrongMenuKeyIsA500HzBlipOfOneTickOnTheSoundDevice) {
  TempDir dir;
  fs::path wav = dir.path() / "out.wav";
  std::string device =
      "pcm.!default { type file slave.pcm { type null } file \"" + wav.string() + "\" format \"wav\" }\n";
  TmuxSession tm({DUVLOG_BINARY}, dir.path(), SoundEnvironment(dir.path(), device));
  ASSERT_TRUE(tm.WaitUntil(MenuShown)) << tm.Screen();
  tm.SendKeys("9");
  tm.SendKeys("5");
  ASSERT_TRUE(tm.WaitForExit(std::chrono::seconds(20)).has_value()) << tm.Screen();
  EXPECT_EQ(tm.Bells(), 0);
  EXPECT_EQ(tm.Screen().find("ALSA"), std::string::npos) << tm.Screen();

  // The file holds the tone between stretches of silence, which sox cuts off. Its rough frequency is a
  // sine's: below 1 kHz the square wave's fundamental is left alone (its next harmonic is at 1.5 kHz).
  std::string sounding = "sox '" + wav.string() + "' -n silence 1 1 0.1% reverse silence 1 1 0.1% reverse";
  std::string stat = ShellOutput(sounding + " stat");
  std::string fundamental = ShellOutput(sounding + " sinc -1000 stat");
  std::printf("blip: %.1f Hz, %.2f ms\n", StatField(fundamental, "Rough\\s+frequency"),
              StatField(stat, "Length \\(seconds\\)") * 1000);
  EXPECT_NEAR(StatField(stat, "Length \\(seconds\\)"), 1 / 18.2, 0.010) << stat;
  EXPECT_NEAR(StatField(fundamental, "Rough\\s+frequency"), 500, 10) << fundamental;
}

TEST(Sound, WithoutASoundDeviceEachWrongMenuKeyRingsTheTerminalBellOnce) {
  TempDir dir;
  TmuxSession tm({DUVLOG_BINARY}, dir.path(), SoundEnvironment(dir.path(), "# no sound device\n"));
  ASSERT_TRUE(tm.WaitUntil(MenuShown)) << tm.Screen();
  tm.SendKeys("9");
  ASSERT_TRUE(tm.WaitForBells(1)) << tm.Screen();
  tm.SendKeys("0");
  ASSERT_TRUE(tm.WaitForBells(2)) << tm.Screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(tm.Bells(), 2);
  EXPECT_EQ(tm.Screen().find("ALSA"), std::string::npos) << tm.Screen();
  EXPECT_TRUE(MenuShown(tm.Screen())) << tm.Screen();
}

}  // namespace
}  // namespace duv::e2e
