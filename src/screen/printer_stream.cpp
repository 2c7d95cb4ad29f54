#include "screen/printer_stream.h"
namespace duv {
PrinterStream::PrinterStream(PrinterDevice& device) : device_(device) {}
PrinterStream::~PrinterStream() = default;
void PrinterStream::PrinterText(std::string_view, Ending) {}
void PrinterStream::SetPrinterWidth(double) {}
void PrinterStream::Close() {}
void PrinterStream::Send(std::string_view) {}
}  // namespace duv
