// What every screen procedure works on: the console, the log, the printer stream and, when the
// operator has set one up, the radio.
#pragma once

namespace duv {

class Console;
class LogStore;
class PrinterStream;
class Radio;
struct WorkedBefore;

struct Context {
  Console& console;
  LogStore& log;
  PrinterStream& printer;
  Radio* radio = nullptr;  // no radio: every screen as without one
  // With `worked-before = on`: what the new-contact form needs to tell what the log knows of a call.
  const WorkedBefore* worked_before = nullptr;
};

}  // namespace duv
