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

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
  std::thread worker_;
};

}  // namespace duv
