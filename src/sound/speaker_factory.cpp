#include "sound/speaker_factory.h"

#include <cstdlib>

#include "sound/alsa_speaker.h"
#include "sound/bell_speaker.h"

namespace duv {
namespace {

// Over SSH the machine's sound device is not where the operator sits; the terminal's bell is.
bool OperatorIsRemote() {
  for (const char* name : {"SSH_CONNECTION", "SSH_CLIENT", "SSH_TTY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

}  // namespace

std::unique_ptr<Speaker> MakeSpeaker(Display& bell) {
  if (!OperatorIsRemote()) {
    if (auto speaker = AlsaSpeaker::Open(bell)) return speaker;
  }
  return std::make_unique<BellSpeaker>(bell);
}

}  // namespace duv
