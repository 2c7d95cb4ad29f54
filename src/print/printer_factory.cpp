#include "print/printer_factory.h"

#include <sys/stat.h>

#include "print/cups_printer.h"
#include "print/lp_printer.h"

namespace duv {
namespace {

// The first parallel printer as this machine has it: the port itself when there is one, otherwise
// the default queue of the print service. Chosen when the stream is first opened, not at start-up.
class FirstParallelPrinter : public PrinterDevice {
 public:
  void Open() override {
    if (!device_) device_ = Choose();
    device_->Open();
  }
  void Write(std::string_view bytes) override { Device().Write(bytes); }
  void EndJob() override {
    if (device_) device_->EndJob();
  }
  void Close() override {
    if (device_) device_->Close();
  }
  std::string Account() const override { return device_ ? device_->Account() : std::string(); }

 private:
  static std::unique_ptr<PrinterDevice> Choose() {
    struct stat port {};
    if (::stat(kParallelPrinterPath, &port) == 0) return std::make_unique<LpPrinter>();
    return std::make_unique<CupsPrinter>();
  }
  PrinterDevice& Device() {
    if (!device_) device_ = Choose();
    return *device_;
  }

  std::unique_ptr<PrinterDevice> device_;
};

}  // namespace

std::unique_ptr<PrinterDevice> MakePrinterDevice() { return std::make_unique<FirstParallelPrinter>(); }

}  // namespace duv
