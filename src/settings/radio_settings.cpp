/*
 * Reads the radio's keys out of the settings text and checks each value as its line comes.
 * ParseSettings feeds the lines to TakeLine, which gathers the values in a shared Settings and
 * gives back a reason when it refuses one; the first reason ends the pass. Keys that belong to
 * other readers are let through unchecked, while a key known to none of them is an error. The
 * radio is handed over after the last line, and then only if a model was given.
 */
#include "settings/radio_settings.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "core/text.h"
#include "settings/log_sharing_setting.h"
#include "settings/mark_letters.h"
#include "settings/settings_lines.h"
#include "settings/worked_before_settings.h"
#include "settings/zone_setting.h"

namespace duv {
namespace {

// The longest part of a value a message repeats.
constexpr std::size_t kShownLength = 60;

// A text of the file in a message: in quotes, escaped, shortened.
std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted.append(Shown(text, kShownLength)).push_back('"');
  return quoted;
}

// host:port with a port of 1 to 65535, or an absolute path.
bool IsDevice(std::string_view device) {
  // `front()` needs a text that is not empty; TakeLine has refused an empty value before it calls
  // this.
  if (device.front() == '/') return true;
  // The last colon parts host from port, so "::1:4532" gives the host "::1" and the port 4532.
  const std::size_t colon = device.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  const std::string_view port = device.substr(colon + 1);
  int number = 0;
  const auto [stop, error] = std::from_chars(port.data(), port.data() + port.size(), number);
  return !port.empty() && port.front() != '-' && port.front() != '+' && error == std::errc() &&
         stop == port.data() + port.size() && number >= 1 && number <= 65535;
}

// A whole number of decimal digits that fits an int.
std::optional<int> Number(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  // An empty text already fails in from_chars, so `front()` is not reached for it. The sign test
  // catches "-0", which would otherwise pass as 0, and the `stop` test refuses "12x".
  if (error != std::errc() || stop != end || text.front() == '-') return std::nullopt;
  return value;
}

// What TakeLine gathers from line to line. `radio` stays apart from `read.radio` because the lines
// may come in any order: a device or speed may precede the model, or have none.
struct Settings {
  ReadSettings read;
  RadioSettings radio;
  bool has_model = false;
  std::map<std::string, int, std::less<>> seen;  // key -> the line it was first given on
};

// Takes one `key = value` line; the reason it cannot, or nothing.
std::optional<std::string> TakeLine(Settings& settings, std::string_view line, int number,
                                    const std::function<bool(int)>& model_known) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return "expected \"key = value\", found " + Quoted(line);
  const std::string_view key = TrimWhitespace(line.substr(0, equals));
  const std::string_view value = TrimWhitespace(line.substr(equals + 1));
  // These keys leave before the `seen` check, so a repeat of one is not reported here but left to
  // its own reader.
  if (std::find(kMarkKeys.begin(), kMarkKeys.end(), key) != kMarkKeys.end() || key == kZoneKey ||
      key == kLogOnFuseKey)
    return std::nullopt;
  if (std::find(kWorkedBeforeKeys.begin(), kWorkedBeforeKeys.end(), key) != kWorkedBeforeKeys.end())
    return std::nullopt;
  if (key != "rig-model" && key != "rig-device" && key != "rig-speed")
    return "unknown key " + Quoted(key) +
           " (the keys are rig-model, rig-device, rig-speed, mark-card, mark-lotw, mark-eqsl, "
           "worked-before, worked-before-calls, zone and log-on-fuse)";
  if (auto first = settings.seen.find(key); first != settings.seen.end())
    return std::string(key) + " is given again (first on line " + std::to_string(first->second) + ")";
  // Noted before the value is checked; a refused value ends the pass anyway.
  settings.seen.emplace(std::string(key), number);
  if (value.empty()) return std::string(key) + " has no value";
  if (value.front() == '"' || value.front() == '\'')
    return std::string(key) + " " + Quoted(value) + " is quoted: values are written without quotes";
  if (key == "rig-device") {
    if (!IsDevice(value))
      return "rig-device " + Quoted(value) +
             " is neither host:port (a port of 1 to 65535) nor the path of a device";
    settings.radio.device = std::string(value);
    // Kept so that LoadSettings, which checks the device against the operator's terminals after
    // parsing, can still name the line.
    settings.read.device_line = number;
    return std::nullopt;
  }
  const std::optional<int> n = Number(value);
  if (!n) return std::string(key) + " " + Quoted(value) + " is not a number";
  if (key == "rig-speed") {
    // Number lets no negative through, so 0 is the one value left to refuse here.
    if (*n == 0) return "rig-speed 0 is no baud rate";
    settings.radio.speed = *n;
    return std::nullopt;
  }
  if (!model_known(*n)) return "rig-model " + std::to_string(*n) + " is not a radio model hamlib knows";
  settings.radio.model = *n;
  settings.has_model = true;
  return std::nullopt;
}

}  // namespace

ReadSettings ParseSettings(std::string_view text, const std::function<bool(int)>& model_known) {
  Settings settings;
  ForEachSettingsLine(text, [&](int number, std::string_view line) {
    std::optional<std::string> why = TakeLine(settings, line, number, model_known);
    if (why) settings.read.error = SettingsError{number, *why};
    return !why;
  });
  if (settings.read.error) return settings.read;
  // Without a model the device and speed are dropped without an error, though `device_line` stays
  // set.
  if (settings.has_model) settings.read.radio = settings.radio;
  return settings.read;
}

}  // namespace duv
