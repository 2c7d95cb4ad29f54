#pragma once

#include "core/devices.h"

namespace duv {

// A tone as the terminal's bell: once per tone, whatever its frequency and length.
class BellSpeaker : public Speaker {
 public:
  explicit BellSpeaker(Display& display) : display_(display) {}
  void Play(int, std::chrono::microseconds) override { display_.Bell(); }

 private:
  Display& display_;
};

}  // namespace duv
