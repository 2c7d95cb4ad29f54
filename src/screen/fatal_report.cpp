#include "screen/fatal_report.h"

#include <chrono>
#include <string>

namespace duv {

void WriteFatalReport(Console& console, const FatalError& error) {
  std::string module = kModuleName;
  module.resize(8, ' ');
  console.WritePlain("\r\n" + error.message() + " in module " + module + " at address " + error.place() +
                     "\r\n");
}

void WriteBreak(Console& console) {
  console.DiscardPendingKeys();
  // No line ends behind it: the close-down's own carriage return and line feed put "Hit any key to
  // return to system" on the very next row.
  console.WritePlain("*Break*");
}

void AwaitReturnToSystem(Console& console) {
  console.WritePlain("\r\nHit any key to return to system");
  console.Pause(0.25);
  console.DiscardPendingKeys();
  console.WaitTypedKey();
  console.WritePlain("\r\n");
}

}  // namespace duv
