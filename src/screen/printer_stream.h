// The printer stream: texts sent to the printer with the screen's three endings, by the stream's
// own column and line width, every carriage return followed by a line feed.
#pragma once

#include <string>
#include <string_view>

#include "platform/devices.h"
#include "screen/console.h"

namespace duv {

class PrinterStream {
 public:
  explicit PrinterStream(PrinterDevice& device);
  ~PrinterStream();

  void PrinterText(std::string_view text, Ending ending = Ending::NewLine);
  void SetPrinterWidth(double columns);
  // Closes the device if it was opened; sends nothing.
  void Close();
  bool IsOpen() const { return open_; }
  int column() const { return column_; }
  int width() const { return width_; }

 private:
  void Send(std::string_view bytes);

  PrinterDevice& device_;
  bool open_ = false;
  int width_ = 80;
  int column_ = 0;
};

}  // namespace duv
