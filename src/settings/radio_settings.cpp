#include "settings/radio_settings.h"

#include <charconv>
#include <map>

#include "core/text.h"

namespace duv {
namespace {

std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted.append(text).push_back('"');
  return quoted;
}

// A whole number of decimal digits that fits an int.
std::optional<int> Number(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end || text.front() == '-') return std::nullopt;
  return value;
}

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
  if (key != "rig-model" && key != "rig-device" && key != "rig-speed")
    return "unknown key " + Quoted(key) + " (the keys are rig-model, rig-device and rig-speed)";
  if (auto first = settings.seen.find(key); first != settings.seen.end())
    return std::string(key) + " is given again (first on line " + std::to_string(first->second) + ")";
  settings.seen.emplace(std::string(key), number);
  if (value.empty()) return std::string(key) + " has no value";
  if (key == "rig-device") {
    settings.radio.device = std::string(value);
    return std::nullopt;
  }
  const std::optional<int> n = Number(value);
  if (!n) return std::string(key) + " " + Quoted(value) + " is not a number";
  if (key == "rig-speed") {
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
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++number;
    line = TrimWhitespace(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    if (std::optional<std::string> why = TakeLine(settings, line, number, model_known)) {
      settings.read.error = SettingsError{number, *why};
      return settings.read;
    }
  }
  if (settings.has_model) settings.read.radio = settings.radio;
  return settings.read;
}

}  // namespace duv
