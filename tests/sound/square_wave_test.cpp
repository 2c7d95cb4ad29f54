/*
 * Checks generated square waves on their samples alone, with no sound device. A SquareWave is
 * built from a frequency, a length and a sample rate, and hands out its samples in order through
 * Render() until that gives 0. RenderAll() gathers them into one vector, from which SignChanges()
 * gives the pitch and Peak() the level. The ramps at both ends are checked on single samples.
 */
#include "sound/square_wave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace duv {
namespace {

using std::chrono::microseconds;

constexpr int kRate = 48000;
constexpr microseconds kTick{54945};  // 1/18.2 s

// The whole tone, rendered in pieces of an odd size so that the seams between pieces are crossed.
std::vector<std::int16_t> RenderAll(SquareWave wave, std::size_t piece = 333) {
  // The wave comes in by value, so draining it here leaves the caller's own at its start, ready to
  // be rendered again.
  std::vector<std::int16_t> samples;
  std::vector<std::int16_t> buffer(piece);
  while (std::size_t count = wave.Render(buffer))
    samples.insert(samples.end(), buffer.begin(), buffer.begin() + count);
  return samples;
}

int SignChanges(const std::vector<std::int16_t>& samples) {
  int changes = 0;
  int last_sign = 0;
  for (std::int16_t s : samples) {
    int sign = (s > 0) - (s < 0);
    // Zeros have no sign and are skipped, so an edge that passes through zero (+, 0, -) counts
    // once, not twice or not at all.
    if (sign == 0) continue;
    if (last_sign != 0 && sign != last_sign) ++changes;
    last_sign = sign;
  }
  return changes;
}

int Peak(const std::vector<std::int16_t>& samples) {
  int peak = 0;
  // Widened to int, -32768 has the magnitude 32768, which 16 bits cannot hold.
  for (std::int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}

struct ToneCase {
  int frequency;
  microseconds length;
};

TEST(SquareWave, FrequencyByZeroCrossingsAndAmplitudeWithinBounds) {
  // A change lost at either end shifts the result by 1 / (2 * seconds): 9.1 Hz over one tick,
  // within the 10 Hz allowed at 500 Hz but not within the 8 Hz allowed at 400, hence two ticks
  // there and a whole second at 37 Hz.
  const ToneCase cases[] = {
      {37, microseconds(1000000)},
      {400, 2 * kTick},
      {500, kTick},
      {700, kTick},
      {1200, kTick},
      {2000, kTick},
      {5000, microseconds(200000)},
      {15000, microseconds(200000)},
      {21000, microseconds(200000)},
  };
  for (const ToneCase& c : cases) {
    std::vector<std::int16_t> samples = RenderAll(SquareWave(c.frequency, c.length, kRate));
    double seconds = static_cast<double>(samples.size()) / kRate;
    // A period has two sign changes.
    double measured = SignChanges(samples) / (2.0 * seconds);
    EXPECT_NEAR(measured, c.frequency, 0.02 * c.frequency) << c.frequency << " Hz";
    EXPECT_LE(Peak(samples), kToneAmplitude) << c.frequency << " Hz";
    // Far up the edges are rounded off by the band limit, so the peak is checked below that.
    if (c.frequency <= 5000) {
      EXPECT_GE(Peak(samples), kToneAmplitude * 95 / 100) << c.frequency << " Hz";
    }
  }
}

TEST(SquareWave, LengthIsTheNearestWholeNumberOfSamples) {
  const struct {
    microseconds length;
    int rate;
    std::int64_t samples;
  } cases[] = {
      {kTick, 48000, 2637},  // 2637.36
      {kTick, 44100, 2423},  // 2423.07
      {2 * kTick, 48000, 5275},
      {microseconds(1), 48000, 0},
      {microseconds(0), 48000, 0},
      {microseconds(3600000000LL), 48000, 172800000},  // an hour: rendered in pieces like any other
  };
  for (const auto& c : cases) {
    SquareWave wave(700, c.length, c.rate);
    EXPECT_EQ(wave.size(), c.samples) << c.length.count() << " us at " << c.rate;
    // The hour is checked by its size alone, as its samples would fill about 345 MB.
    if (c.samples < 100000) {
      EXPECT_EQ(static_cast<std::int64_t>(RenderAll(wave).size()), c.samples);
    }
  }
}

TEST(SquareWave, RenderingInPiecesGivesTheSameSamplesAsAtOnce) {
  SquareWave wave(700, 2 * kTick, kRate);
  // 65536 is more than the 5275 samples of the tone, so one call renders them all.
  std::vector<std::int16_t> whole = RenderAll(wave, 1 << 16);
  for (std::size_t piece : {1u, 7u, 1024u}) EXPECT_EQ(RenderAll(wave, piece), whole) << "pieces of " << piece;

  // Rendered directly rather than through RenderAll(), so this object itself runs out: the first
  // call fills only 2637 of 4000 places.
  SquareWave drained(700, kTick, kRate);
  std::vector<std::int16_t> buffer(4000);
  EXPECT_EQ(drained.Render(buffer), 2637u);
  EXPECT_EQ(drained.remaining(), 0);
  EXPECT_EQ(drained.Render(buffer), 0u);
}

// 100 Hz for ten whole periods: the first half-period (240 samples) is high and the last one low, both
// longer than a ramp, so the samples there are the envelope itself.
TEST(SquareWave, RisesAndFallsAlongTheRamps) {
  SquareWave wave(100, microseconds(100000), kRate);
  std::vector<std::int16_t> s = RenderAll(wave);
  ASSERT_EQ(s.size(), 4800u);
  int ramp = wave.ramp_samples();
  EXPECT_EQ(ramp, 192);  // 4 ms

  EXPECT_LT(std::abs(s.front()), kToneAmplitude / 100);
  EXPECT_LT(std::abs(s.back()), kToneAmplitude / 100);
  // Starts at 1 because the first sample may be zero, which would fail the check for a positive
  // value.
  for (int i = 1; i < ramp; ++i) {
    ASSERT_GT(s[i], 0) << i;
    ASSERT_GE(s[i], s[i - 1]) << "the rise falls back at " << i;
    // The sign is turned because the tone ends in a low half-period: sample 1 is matched with
    // sample 4798.
    ASSERT_EQ(s[i], -s[s.size() - 1 - i]) << "the fall is not the rise reversed at " << i;
  }
  EXPECT_LT(s[ramp - 10], kToneAmplitude);
  EXPECT_NEAR(s[ramp / 2], kToneAmplitude / 2, kToneAmplitude * 0.02);
  EXPECT_EQ(s[ramp], kToneAmplitude);
  // Stops at 230, short of the edge at 240 where the wave turns low.
  EXPECT_EQ(*std::min_element(s.begin() + ramp, s.begin() + 230), kToneAmplitude);  // full level after it
  EXPECT_EQ(s[s.size() - 1 - ramp], -kToneAmplitude);
}

TEST(SquareWave, AToneShorterThanTwoRampsRisesThenFallsAtOnce) {
  SquareWave wave(100, microseconds(2000), kRate);  // 96 samples, all in the first high half-period
  std::vector<std::int16_t> s = RenderAll(wave);
  ASSERT_EQ(s.size(), 96u);
  // The ramp is cut to half the tone, 48 samples instead of 192, so the rise and the fall meet in
  // the middle.
  EXPECT_EQ(wave.ramp_samples(), 48);
  EXPECT_TRUE(std::is_sorted(s.begin() + 1, s.begin() + 48));
  EXPECT_TRUE(std::is_sorted(s.rbegin(), s.rbegin() + 48));
  EXPECT_LE(Peak(s), kToneAmplitude);
  EXPECT_GT(Peak(s), kToneAmplitude * 95 / 100);
}

TEST(SquareWave, AFrequencyTheRateCannotCarryIsSilenceOfTheSameLength) {
  // 24000 and 22050 are exactly half their rates: the limit itself is already silent.
  for (auto [frequency, rate] : {std::pair{24000, 48000}, {32767, 48000}, {22050, 44100}, {30000, 44100}}) {
    SquareWave wave(frequency, kTick, rate);
    std::vector<std::int16_t> s = RenderAll(wave);
    EXPECT_EQ(static_cast<std::int64_t>(s.size()), wave.size());
    // An empty tone would also have a peak of 0, so the length is checked first.
    EXPECT_GT(s.size(), 2000u);
    EXPECT_EQ(Peak(s), 0) << frequency << " Hz at " << rate;
  }
  // Just below half the rate it still sounds.
  EXPECT_GT(Peak(RenderAll(SquareWave(23999, kTick, 48000))), 0);
}

}  // namespace
}  // namespace duv
