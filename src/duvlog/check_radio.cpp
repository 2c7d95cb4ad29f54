/*
 * Puts one question to the configured radio and reports it as a single line plus an exit status.
 * The steps depend on each other in order: a settings path, settings that load without error, a
 * radio named in them, then an answer. The first step that fails writes its reason to `err` and
 * returns, so `out` gets text only on success.
 */
#include "duvlog/check_radio.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include "core/exit_status.h"
#include "core/text.h"
#include "entry/radio_mode_table.h"
#include "radio/hamlib_radio.h"
#include "settings/settings_file.h"
#include "station/frequency_text.h"

namespace duv {
namespace {

// Longer than a prompt waits: the radio is opened for this question, and nobody is kept waiting.
constexpr std::chrono::milliseconds kCheckWait{3000};

}  // namespace

int CheckRadio(std::ostream& out, std::ostream& err) {
  UseLocaleOfEnvironment();
  const auto path = SettingsPath();
  if (!path) {
    err << "duvlog: no radio is set up: neither XDG_CONFIG_HOME nor HOME gives a place for duvlog.conf\n";
    return exit_status::kFailed;
  }
  const StartupSettings settings = LoadSettings(*path, HamlibKnowsModel);
  // Tested before the radio, so a file that could not be read properly is not reported as having
  // no radio set up.
  if (!settings.error.empty()) {
    err << "duvlog: " << settings.error << "\n";
    return exit_status::kFailed;
  }
  if (!settings.radio) {
    err << "duvlog: no radio is set up: " << Shown(path->string(), kShownNameLength)
        << (std::filesystem::exists(*path) ? " has no rig-model line" : " does not exist")
        << " (see duvlog(1))\n";
    return exit_status::kFailed;
  }
  const RadioSettings& set = *settings.radio;
  const std::string radio_named = "rig-model " + std::to_string(set.model) +
                                  (set.device.empty() ? "" : " at " + Shown(set.device, kShownNameLength));
  HamlibRadio radio(set.model, set.device, set.speed);
  const std::optional<double> hz = radio.FrequencyHz(kCheckWait);
  const std::optional<std::string> mode = radio.Mode(kCheckWait);
  // One answer out of two is enough: with a frequency but no mode, the line simply ends after the
  // frequency.
  if (!hz && !mode) {
    err << "duvlog: " << radio_named << " gives no answer: " << Shown(radio.Problem(), kShownWhole) << "\n";
    return exit_status::kFailed;
  }
  out << radio_named << ": ";
  // An empty text stands for both cases, no frequency answered and one that FrequencyText gives no
  // text for.
  const std::string mhz = hz ? FrequencyText(*hz, 12) : "";
  out << (mhz.empty() ? "no frequency" : mhz + " MHz");
  if (mode) {
    const std::string_view logged = LogModeFor(*mode);
    out << ", mode " << Shown(*mode);
    if (logged.empty())
      out << " (the log's mode line is left empty for it)";
    else if (logged != *mode)
      out << " (logged as " << logged << ")";
  }
  out << "\n";
  return 0;
}

}  // namespace duv
