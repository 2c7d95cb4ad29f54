// The station's radio through hamlib. Every question goes to one worker thread of the radio's own,
// so a radio that hangs never holds the screen longer than the question allows; a late answer is
// dropped, never given to a later question. The radio is opened on the first question, kept open,
// and opened again on the next question after it was lost. Hamlib's own diagnostics are silenced.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "core/devices.h"

namespace duv {

// The locale the environment names, but LC_NUMERIC "C": to be set once, before any thread starts.
// Hamlib, on the radio's thread, sets LC_NUMERIC to "C" around its own work and then puts back the
// name it saw before, which that very change has freed; and any change to the process's locale
// races the screen's thread. With "C" in force from the start, every such change is to the name
// already set, which leaves the locale as it is. The program reads and writes its own numbers
// without the locale.
void UseLocaleOfEnvironment();

// Whether hamlib has a radio of this model number.
bool HamlibKnowsModel(int model);

class HamlibRadio final : public Radio {
 public:
  // `device` is a serial device, or host:port for a radio on the network (model 2); empty leaves
  // hamlib's default. `speed` is the serial baud rate.
  HamlibRadio(int model, std::string device, std::optional<int> speed);
  ~HamlibRadio() override;
  HamlibRadio(const HamlibRadio&) = delete;
  HamlibRadio& operator=(const HamlibRadio&) = delete;

  std::optional<double> FrequencyHz(std::chrono::milliseconds within) override;
  std::optional<std::string> Mode(std::chrono::milliseconds within) override;
  // Asked and never answered: why, and where to look further.
  std::string Account() const override;
  // Why the latest question got no answer, as far as is known (the device or the address looked
  // at, or hamlib's own word); empty once it has answered.
  std::string Problem() const;

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
  std::thread worker_;
};

}  // namespace duv
