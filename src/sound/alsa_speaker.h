// Tones on the machine's sound system through ALSA's default device (which is also how PipeWire and
// PulseAudio desktops are reached). The device is opened once and kept open; a worker thread writes
// each tone as it is handed over, so Play never waits. When the device fails, every later tone is
// the terminal's bell instead.
#pragma once

#include <chrono>
#include <memory>

#include "core/devices.h"

namespace duv {

class AlsaSpeaker : public Speaker {
 public:
  // The default sound device opened for tones, or null when it cannot be opened (no sound card, no
  // sound server, the device busy). Opening never waits on a busy device and writes nothing to the
  // terminal: the sound library's own error messages are silenced for the whole run.
  static std::unique_ptr<AlsaSpeaker> Open(Display& bell);
  ~AlsaSpeaker() override;

  // Hands the tone to the worker and returns at once; the terminal's bell once the device has failed.
  void Play(int frequency_hz, std::chrono::microseconds length) override;
  // True once the device has failed: the tones go to the bell for the rest of the run.
  bool Failed() const;

 private:
  class Stream;
  AlsaSpeaker(Display& bell, std::unique_ptr<Stream> stream);

  Display& bell_;
  std::unique_ptr<Stream> stream_;
};

}  // namespace duv
