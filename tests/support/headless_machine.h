// The whole machine on headless devices: a clock the caller moves, a screen kept in memory, a
// scripted keyboard, a speaker and a printer that record what they are given, a radio the test
// tunes, and the console over them. Tests and benchmarks build their stations on it.
#pragma once

#include "screen/console.h"
#include "support/headless.h"

namespace duv {

struct HeadlessMachine {
  ManualClock clock;
  HeadlessDisplay display;
  ScriptedKeyboard keyboard{&clock};
  RecordingSpeaker speaker{&clock};
  CapturedPrinter printer_device;
  ScriptedRadio radio{&clock};
  Console console{Devices{display, keyboard, clock, speaker}};
};

}  // namespace duv
