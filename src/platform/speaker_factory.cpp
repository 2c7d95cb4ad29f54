/*
 * Builds the speaker on the caller's display, passed by reference.
 */
#include "platform/speaker_factory.h"

#include "platform/bell_speaker.h"

namespace duv {

std::unique_ptr<Speaker> MakeSpeaker(Display& bell) { return std::make_unique<BellSpeaker>(bell); }

}  // namespace duv
