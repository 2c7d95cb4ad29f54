// A tone as the sound device receives it: 16-bit mono samples of a square wave with a short rise and
// fall, rendered piece by piece so that even an hour-long tone needs no more than a small buffer.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>

namespace duv {

// Peak level of every tone, a square wave's RMS level as well: -18 dBFS (see square_wave.cpp).
inline constexpr std::int16_t kToneAmplitude = 4096;
// Length of the rise at the start of a tone and of the fall at its end.
inline constexpr std::chrono::microseconds kToneRamp{4000};

class SquareWave {
 public:
  // `length` becomes the nearest whole number of samples. A frequency the sample rate cannot carry
  // (half the rate or more) renders as silence of the same length: sampled, it would alias to a
  // lower, audible pitch that was never asked for.
  SquareWave(int frequency_hz, std::chrono::microseconds length, int sample_rate);

  std::int64_t size() const { return size_; }
  std::int64_t remaining() const { return size_ - next_; }
  int ramp_samples() const { return ramp_; }

  // Writes the next samples into `out`; returns how many, fewer than out.size() only at the end.
  std::size_t Render(std::span<std::int16_t> out);

 private:
  double Sample(std::int64_t index) const;
  double Envelope(std::int64_t index) const;

  int frequency_;
  int rate_;
  std::int64_t size_;
  int ramp_;
  std::int64_t next_ = 0;
};

}  // namespace duv
