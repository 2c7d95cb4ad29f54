// What every screen procedure works on: the console, the log and the printer stream.
#pragma once

namespace duv {

class Console;
class LogStore;
class PrinterStream;

struct Context {
  Console& console;
  LogStore& log;
  PrinterStream& printer;
};

}  // namespace duv
