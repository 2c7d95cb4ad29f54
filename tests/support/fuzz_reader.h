// A fuzzer's input read as the values a target asks for, one byte at a time; past its end every
// read gives zero, so a target never reads out of bounds and every input is a whole run.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace duv::testing {

struct FuzzReader {
  const std::uint8_t* data;
  std::size_t size;

  std::uint8_t Byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  // Mostly small values near the legal ranges, sometimes far outside them, sometimes fractional,
  // now and then beyond any whole number or not a number at all.
  double Number() {
    std::uint8_t b = Byte();
    double value = static_cast<std::int8_t>(Byte());
    if (b & 1) value += 0.5;
    if (b & 2) value *= 300;
    if ((b & 0xF0) == 0xF0) {
      constexpr double kFar[] = {1e10, -1e10, 4294967297.0, 1e300, -1e300, HUGE_VAL, -HUGE_VAL, NAN};
      value = kFar[((b >> 2) & 3) | (value < 0 ? 4 : 0)];
    }
    return value;
  }
  // Up to 99 bytes of any value.
  std::string Text() {
    std::string text;
    for (int n = Byte() % 100; n > 0; --n) text += static_cast<char>(Byte());
    return text;
  }
};

}  // namespace duv::testing
