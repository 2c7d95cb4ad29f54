// What every screen procedure works on: the console, the log, the printer stream and, when the
// operator has set one up, the radio.
#pragma once

namespace duv {

class Console;
class LogStore;
class PrinterStream;
class Radio;

struct Context {
  Console& console;
  LogStore& log;
  PrinterStream& printer;
  Radio* radio = nullptr;  // no radio: every screen as without one
};

}  // namespace duv
