#include "station/frequency_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace duv {
namespace {

constexpr int kMostDecimals = 6;  // a hertz is the sixth decimal of a megahertz

// `hz` to `decimals` decimals of MHz, trailing zeros and point dropped; "0" when it rounds to zero.
std::string Rounded(std::uint64_t hz, int decimals) {
  std::uint64_t unit = 1;
  for (int i = decimals; i < kMostDecimals; ++i) unit *= 10;
  const std::uint64_t units = (hz + unit / 2) / unit;
  std::uint64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  std::string text = std::to_string(units / scale);
  if (decimals == 0) return text;
  std::string fraction = std::to_string(units % scale);
  fraction.insert(0, static_cast<std::size_t>(decimals) - fraction.size(), '0');
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) text += "." + fraction;
  return text;
}

// `mhz` read to the hertz: the digits past the sixth decimal are not read.
std::uint64_t Hertz(std::string_view mhz) {
  const std::size_t point = mhz.find('.');
  std::uint64_t hz = 0;
  for (const char c : mhz.substr(0, point)) hz = hz * 10 + static_cast<std::uint64_t>(c - '0');
  std::string_view fraction = point == std::string_view::npos ? std::string_view() : mhz.substr(point + 1);
  for (int i = 0; i < kMostDecimals; ++i) {
    const auto digit =
        static_cast<std::size_t>(i) < fraction.size() ? fraction[static_cast<std::size_t>(i)] : '0';
    hz = hz * 10 + static_cast<std::uint64_t>(digit - '0');
  }
  return hz;
}

std::string Rounded(std::string_view mhz, std::size_t width) {
  const std::size_t whole_digits = std::min(mhz.find('.'), mhz.size());
  // The point and at least one decimal must fit beside the whole MHz, or no decimals at all.
  int decimals = 0;
  if (whole_digits + 2 <= width) decimals = static_cast<int>(width - whole_digits - 1);
  if (decimals > kMostDecimals) decimals = kMostDecimals;
  // Rounding up may add a whole digit (99.99999 MHz to 100): the carried text has no decimals left.
  std::string text = Rounded(Hertz(mhz), decimals);
  if (text == "0" || text.size() > width) return {};
  return text;
}

std::string Cut(std::string_view text, std::size_t width) {
  std::string mhz(text);
  if (mhz.size() <= width || mhz.find('.') == std::string::npos) return mhz;
  while (mhz.back() == '0') mhz.pop_back();
  if (mhz.back() == '.') mhz.pop_back();
  return mhz;
}

}  // namespace

std::string FitFrequency(std::string_view mhz, std::size_t width, FrequencyFit fit) {
  return fit == FrequencyFit::kRound ? Rounded(mhz, width) : Cut(mhz, width);
}

std::string FrequencyText(double hz, std::size_t width) {
  // Above 10^15 Hz no width this field could have holds the whole MHz.
  if (!(hz > 0) || hz >= 1e15) return {};
  const auto whole_hz = static_cast<std::uint64_t>(std::llround(hz));
  std::string fraction = std::to_string(whole_hz % 1'000'000);
  fraction.insert(0, kMostDecimals - fraction.size(), '0');
  return FitFrequency(std::to_string(whole_hz / 1'000'000) + "." + fraction, width, FrequencyFit::kRound);
}

std::optional<double> FrequencyMhz(std::string_view text) {
  bool point = false, digit = false;
  for (char c : text) {
    if (c == '.' && !point)
      point = true;
    else if (c >= '0' && c <= '9')
      digit = true;
    else
      return std::nullopt;
  }
  if (!digit) return std::nullopt;
  double mhz = 0;
  // from_chars does not take a number that begins with its point.
  std::string padded(text.front() == '.' ? "0" : "");
  padded += text;
  if (std::from_chars(padded.data(), padded.data() + padded.size(), mhz).ec != std::errc{})
    return std::nullopt;
  if (!(mhz > 0)) return std::nullopt;
  return mhz;
}

}  // namespace duv
