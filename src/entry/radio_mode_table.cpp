#include "entry/radio_mode_table.h"

namespace duv {
namespace {

// The sidebands stay as the radio names them; reversed, narrow and wide variants of one mode are
// logged as that mode.
constexpr RadioMode kModes[] = {
    {"USB", "USB"},   {"LSB", "LSB"},    {"CW", "CW"},   {"CWR", "CW"},   {"CWN", "CW"},  {"AM", "AM"},
    {"AMS", "AM"},    {"AMN", "AM"},     {"SAM", "AM"},  {"FM", "FM"},    {"WFM", "FM"},  {"FMN", "FM"},
    {"RTTY", "RTTY"}, {"RTTYR", "RTTY"}, {"PSK", "PSK"}, {"PSKR", "PSK"}, {"FAX", "FAX"}, {"C4FM", "C4FM"},
};

}  // namespace

std::span<const RadioMode> RadioModes() { return kModes; }

std::string_view LogModeFor(std::string_view radio_mode) {
  for (const RadioMode& mode : kModes) {
    if (mode.radio == radio_mode) return mode.log;
  }
  return {};
}

}  // namespace duv
