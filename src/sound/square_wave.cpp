#include "sound/square_wave.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// How the level and the envelope were chosen.
//
// Level: a square wave's RMS level equals its peak, so it sounds louder than a sine of the same peak.
// The peak is set to 4096 of 32767, -18 dBFS, which is also the tone's RMS level. -18 dBFS is the
// usual alignment level of program audio: at it the tones sit at the loudness of ordinary desktop
// sounds at whatever volume the operator has set, well clear of clipping when the sound server mixes
// them with other streams. The level is fixed; the desktop's own volume control adjusts it.
//
// Envelope: a tone switched on or off at full level starts or ends with a step, heard as a click.
// Each tone rises over its first 4 ms and falls over its last 4 ms along a raised cosine (0.5 - 0.5
// cos), whose smooth start and end keep the step's energy within a few hundred hertz of the tone.
// Ramps of a few milliseconds are the usual choice for click-free tone bursts; 4 ms leaves the
// shortest tone the program plays (one tick, 54.9 ms) at full level for 47 ms, so it neither sounds
// shorter nor softer. The ramps lie inside the tone's length, which stays exact; a tone shorter than
// two ramps rises over its first half and falls over its second.
//
// The edges are band-limited with a two-sample polynomial step (PolyBLEP): a square wave's edges,
// sampled as they are, fall between samples and alias into a faint rough noise under the tone.

namespace duv {
namespace {

// The correction that turns a sampled step into a band-limited one, at phase t with step dt.
double PolyBlep(double t, double dt) {
  if (t < dt) {
    double x = t / dt;
    return x + x - x * x - 1.0;
  }
  if (t > 1.0 - dt) {
    double x = (t - 1.0) / dt;
    return x * x + x + x + 1.0;
  }
  return 0.0;
}

}  // namespace

SquareWave::SquareWave(int frequency_hz, std::chrono::microseconds length, int sample_rate)
    : frequency_(frequency_hz),
      rate_(sample_rate),
      size_(
          std::max<std::int64_t>(0, std::llround(static_cast<double>(length.count()) * sample_rate / 1e6))) {
  auto ramp = std::llround(static_cast<double>(kToneRamp.count()) * sample_rate / 1e6);
  ramp_ = static_cast<int>(std::min<std::int64_t>(ramp, size_ / 2));
}

std::size_t SquareWave::Render(std::span<std::int16_t> out) {
  auto count =
      static_cast<std::size_t>(std::min<std::int64_t>(remaining(), static_cast<std::int64_t>(out.size())));
  for (std::size_t k = 0; k < count; ++k) {
    double value = Sample(next_) * Envelope(next_) * kToneAmplitude;
    out[k] = static_cast<std::int16_t>(std::lround(value));
    ++next_;
  }
  return count;
}

double SquareWave::Sample(std::int64_t index) const {
  if (frequency_ <= 0 || 2LL * frequency_ >= rate_) return 0.0;
  // The phase from the sample's index in whole numbers, so that it never drifts over a long tone.
  double t = static_cast<double>(index * frequency_ % rate_) / rate_;
  double dt = static_cast<double>(frequency_) / rate_;
  double value = t < 0.5 ? 1.0 : -1.0;
  value += PolyBlep(t, dt);
  value -= PolyBlep(std::fmod(t + 0.5, 1.0), dt);
  return std::clamp(value, -1.0, 1.0);
}

double SquareWave::Envelope(std::int64_t index) const {
  std::int64_t from_edge = std::min(index, size_ - 1 - index);
  if (from_edge >= ramp_) return 1.0;
  return 0.5 - 0.5 * std::cos(std::numbers::pi * (static_cast<double>(from_edge) + 0.5) / ramp_);
}

}  // namespace duv
