// The first parallel port's printer device, written directly, its status read from the port.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "core/devices.h"
#include "core/failure.h"

namespace duv {

inline constexpr const char* kParallelPrinterPath = "/dev/lp0";

// The failure a port status byte (as LPGETSTATUS gives it) shows, or nothing when the printer is
// ready or only busy.
std::optional<Failure> ParallelStatusFault(int status);
bool ParallelStatusBusy(int status);

class LpPrinter final : public PrinterDevice {
 public:
  // `patience`: how long the printer may stay busy, or take no bytes, before "Device timeout".
  explicit LpPrinter(std::string path = kParallelPrinterPath,
                     std::chrono::milliseconds patience = std::chrono::seconds(10));
  ~LpPrinter() override;

  void Open() override;
  void Write(std::string_view bytes) override;
  void Close() override;

 private:
  // Throws the fault the port shows; waits out a busy printer up to the patience.
  void AwaitReady();
  // The port's status byte, or -1 when the device reports none (not a parallel port).
  int Status() const;
  [[noreturn]] void FailFromStatus(Failure otherwise) const;

  std::string path_;
  std::chrono::milliseconds patience_;
  int fd_ = -1;
};

}  // namespace duv
