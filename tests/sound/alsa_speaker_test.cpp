// The speaker on a real ALSA device: ALSA's default device is pointed, for this test process only, at
// a WAV file (its file plugin in front of the null device), and the file is measured with sox.
#include "sound/alsa_speaker.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "screen/console.h"
#include "sound/bell_speaker.h"
#include "sound/speaker_factory.h"
#include "sound/square_wave.h"
#include "support/captured_stderr.h"
#include "support/headless.h"
#include "support/scoped_env.h"
#include "support/subprocess.h"
#include "support/test_station.h"
#include "terminal/real_clock.h"

namespace duv {
namespace {

using duv::testing::CapturedStandardError;
using duv::testing::ShellOutput;
using duv::testing::TempDir;
using std::chrono::microseconds;

constexpr double kTickSeconds = 1 / 18.2;

using testing::ScopedEnv;

// ALSA's whole configuration replaced by `text` (ALSA_CONFIG_PATH names the files ALSA reads instead
// of its global configuration), outside any remote session.
class AlsaConfig {
 public:
  AlsaConfig(const TempDir& dir, const std::string& text) : path_((dir / "asoundrc").string()) {
    std::ofstream(path_) << text;
  }

 private:
  std::string path_;
  ScopedEnv config_{"ALSA_CONFIG_PATH", path_.c_str()};
  ScopedEnv ssh_connection_{"SSH_CONNECTION", nullptr};
  ScopedEnv ssh_client_{"SSH_CLIENT", nullptr};
  ScopedEnv ssh_tty_{"SSH_TTY", nullptr};
};

std::string WavDevice(const std::string& wav) {
  return "pcm.!default { type file slave.pcm { type null } file \"" + wav + "\" format \"wav\" }\n";
}

std::string Shell(const std::string& command) { return ShellOutput(command); }

double StatField(const std::string& stat, const std::string& field) {
  std::smatch match;
  if (!std::regex_search(stat, match, std::regex(field + R"(\s*:\s+(-?[0-9.]+))"))) return -1;
  return std::stod(match[1]);
}

// The file's samples, decoded by sox.
std::vector<std::int16_t> DecodedSamples(const std::string& wav, const TempDir& dir) {
  std::string raw = (dir / "samples.raw").string();
  Shell("sox '" + wav + "' -t raw -e signed-integer -b 16 -c 1 '" + raw + "'");
  std::ifstream in(raw, std::ios::binary);
  std::vector<std::int16_t> samples;
  std::int16_t s;
  while (in.read(reinterpret_cast<char*>(&s), sizeof s)) samples.push_back(s);
  return samples;
}

struct Segment {
  std::size_t start;
  std::size_t length;
};

// Where each tone lies in the samples. A tone is a run of half-periods (stretches of one sign) of
// about the same length; a tone ends at a stretch of silence or where the half-period changes, so
// tones that follow each other without a gap are told apart too, to within a half-period.
std::vector<Segment> FindTones(const std::vector<std::int16_t>& s, int rate) {
  struct HalfPeriod {
    std::size_t start, end;
  };
  std::vector<std::vector<HalfPeriod>> tones;
  std::size_t silent = rate;  // samples since the last sound
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] == 0) {
      ++silent;
      ++i;
      continue;
    }
    std::size_t start = i;
    bool positive = s[i] > 0;
    // A band-limited edge may pass through a zero sample; up to two zeros stay in the half-period.
    std::size_t end = i + 1;
    for (std::size_t j = i + 1; j < s.size() && j <= end + 2; ++j) {
      if (s[j] != 0 && (s[j] > 0) != positive) break;
      if (s[j] != 0) end = j + 1;
    }
    HalfPeriod half{start, end};
    std::size_t length = end - start;
    bool gap = silent >= static_cast<std::size_t>(rate / 1000);  // 1 ms of silence
    bool new_pitch = false;
    if (!gap && !tones.empty()) {
      const HalfPeriod& last = tones.back().back();
      auto previous = static_cast<double>(last.end - last.start);
      new_pitch = std::abs(static_cast<double>(length) - previous) > 0.25 * previous;
    }
    if (tones.empty() || gap || new_pitch) tones.emplace_back();
    tones.back().push_back(half);
    silent = 0;
    i = end;
  }
  std::vector<Segment> segments;
  for (const auto& t : tones) {
    if (t.size() < 4) continue;  // a stray sample or two, not a tone
    segments.push_back({t.front().start, t.back().end - t.front().start});
  }
  return segments;
}

TEST(AlsaSpeaker, TheCardChirpReachesTheDeviceAsTwoTonesOfTheirPitchAndLength) {
  TempDir dir;
  std::string wav = (dir / "out.wav").string();
  AlsaConfig config(dir, WavDevice(wav));
  HeadlessDisplay display;
  {
    std::unique_ptr<AlsaSpeaker> speaker = AlsaSpeaker::Open(display);
    ASSERT_NE(speaker, nullptr) << "the WAV file device did not open";
    ScriptedKeyboard keyboard;
    RealClock clock;
    Console console(Devices{display, keyboard, clock, *speaker});
    console.Tone(700, 1);
    console.Tone(1200, 1);
  }  // closing plays out what was handed over and closes the file
  EXPECT_EQ(display.bells, 0);

  int rate = std::atoi(Shell("soxi -r '" + wav + "'").c_str());
  ASSERT_GT(rate, 0) << Shell("soxi '" + wav + "'");
  std::vector<Segment> tones = FindTones(DecodedSamples(wav, dir), rate);
  ASSERT_EQ(tones.size(), 2u);
  const int expected[] = {700, 1200};
  for (int k = 0; k < 2; ++k) {
    // sox's rough frequency is a sine's, meaningless on the square wave's edges: a lowpass at twice the
    // tone's frequency leaves its fundamental alone (the next harmonic is at three times).
    std::string trim =
        " trim " + std::to_string(tones[k].start) + "s " + std::to_string(tones[k].length) + "s";
    std::string stat = Shell("sox '" + wav + "' -n" + trim + " stat");
    std::string fundamental =
        Shell("sox '" + wav + "' -n" + trim + " sinc -" + std::to_string(2 * expected[k]) + " stat");
    double seconds = StatField(stat, "Length \\(seconds\\)");
    double frequency = StatField(fundamental, "Rough\\s+frequency");
    std::printf("tone %d: %.1f Hz, %.2f ms (one tick is %.2f ms)\n", k + 1, frequency, seconds * 1000,
                kTickSeconds * 1000);
    EXPECT_NEAR(frequency, expected[k], 0.02 * expected[k]) << fundamental;
    EXPECT_NEAR(seconds, kTickSeconds, 0.010) << stat;
    EXPECT_NEAR(StatField(stat, "Maximum amplitude"), kToneAmplitude / 32768.0, 0.01) << stat;
  }
}

TEST(AlsaSpeaker, ADeviceThatFailsWhilePlayingLeavesTheRestOfTheRunToTheBell) {
  TempDir dir;
  // The file plugin's writes to /dev/full fail with "no space left on device".
  AlsaConfig config(dir,
                    "pcm.!default { type file slave.pcm { type null } file \"/dev/full\" format \"raw\" }\n");
  HeadlessDisplay display;
  std::unique_ptr<AlsaSpeaker> speaker = AlsaSpeaker::Open(display);
  ASSERT_NE(speaker, nullptr);
  EXPECT_FALSE(speaker->Failed());
  speaker->Play(700, microseconds(54945));
  for (int waited = 0; !speaker->Failed() && waited < 200; ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(speaker->Failed());
  EXPECT_EQ(display.bells, 0);
  speaker->Play(1200, microseconds(54945));
  EXPECT_EQ(display.bells, 1);
  speaker->Play(500, microseconds(54945));
  EXPECT_EQ(display.bells, 2);
}

TEST(SpeakerFactory, WithoutAUsableDeviceEachToneIsOneBellAndNothingIsWrittenOnTheScreen) {
  const struct {
    const char* why;
    const char* config;
  } cases[] = {
      {"no default device at all", ""},
      {"a sound card the machine does not have", "pcm.!default { type hw card 99 device 0 }\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    AlsaConfig config(dir, c.config);
    HeadlessDisplay display;
    CapturedStandardError errors(dir / "stderr.txt");
    std::unique_ptr<Speaker> speaker = MakeSpeaker(display);
    EXPECT_EQ(errors.Text(), "") << c.why;
    EXPECT_NE(dynamic_cast<BellSpeaker*>(speaker.get()), nullptr) << c.why;
    speaker->Play(700, microseconds(54945));
    speaker->Play(1200, microseconds(54945));
    EXPECT_EQ(display.bells, 2) << c.why;
  }
}

TEST(SpeakerFactory, AUsableDeviceGetsTheTonesExceptOverSsh) {
  TempDir dir;
  std::string wav = (dir / "out.wav").string();
  AlsaConfig config(dir, WavDevice(wav));
  {
    HeadlessDisplay display;
    std::unique_ptr<Speaker> speaker = MakeSpeaker(display);
    EXPECT_NE(dynamic_cast<AlsaSpeaker*>(speaker.get()), nullptr);
    speaker->Play(700, microseconds(54945));
    speaker.reset();
    EXPECT_EQ(display.bells, 0);
    EXPECT_TRUE(std::filesystem::exists(wav));
  }
  std::filesystem::remove(wav);
  {
    ScopedEnv ssh("SSH_CONNECTION", "192.0.2.1 50000 192.0.2.2 22");
    HeadlessDisplay display;
    std::unique_ptr<Speaker> speaker = MakeSpeaker(display);
    EXPECT_NE(dynamic_cast<BellSpeaker*>(speaker.get()), nullptr);
    speaker->Play(700, microseconds(54945));
    EXPECT_EQ(display.bells, 1);
    EXPECT_FALSE(std::filesystem::exists(wav)) << "the device was opened over SSH";
  }
}

}  // namespace
}  // namespace duv
