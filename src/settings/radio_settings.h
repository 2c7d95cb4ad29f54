// The settings file's text read as the station's radio: `key = value` lines, `#` starting a
// comment, the keys rig-model, rig-device and rig-speed (the mark letters' keys, mark_letters.h, are
// theirs to read); a UTF-8 byte-order mark at the start is passed over. Values are not quoted.
// rig-device is host:port, with a port of 1 to 65535, or the path of a device.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace duv {

struct RadioSettings {
  int model = 0;             // a hamlib model number
  std::string device;        // a serial device or host:port; empty leaves hamlib's default
  std::optional<int> speed;  // serial baud rate
};

struct SettingsError {
  int line = 0;  // counted from 1
  std::string what;
};

struct ReadSettings {
  std::optional<RadioSettings> radio;  // nothing without a rig-model line
  std::optional<SettingsError> error;  // the first line that cannot be read
  int device_line = 0;                 // the rig-device line, or 0
};

// `model_known` says whether hamlib has a radio of that model number.
ReadSettings ParseSettings(std::string_view text, const std::function<bool(int)>& model_known);

}  // namespace duv
