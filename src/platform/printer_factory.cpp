/*
 * Supplies a printer device that is never available: opening or writing throws FatalError, while
 * Close does nothing, so cleanup cannot fail.
 */
#include "platform/printer_factory.h"

#include "screen/fatal_error.h"

namespace duv {
namespace {

class NoPrinter : public PrinterDevice {
 public:
  void Open() override { throw FatalError("Device unavailable"); }
  void Write(std::string_view) override { throw FatalError("Device unavailable"); }
  void Close() override {}
};

}  // namespace

std::unique_ptr<PrinterDevice> MakePrinterDevice() { return std::make_unique<NoPrinter>(); }

}  // namespace duv
