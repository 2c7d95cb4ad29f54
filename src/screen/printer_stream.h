// The printer stream: texts sent to the printer with the screen's three endings, by the stream's
// own column and line width, every carriage return followed by a line feed.
#pragma once

#include <string>
#include <string_view>

#include "core/devices.h"
#include "screen/console.h"

namespace duv {

inline constexpr int kUnlimitedPrinterWidth = 255;

// The paper line as the stream keeps it: the bytes a text and its ending become, with no device
// behind them.
class PrinterLine {
 public:
  // The bytes to send for `text` followed by `ending`; moves the column on.
  std::string Render(std::string_view text, Ending ending);
  // 1 to 255; 255 means no limit. Callers check the range.
  void set_width(int width) { width_ = width; }
  int width() const { return width_; }
  // Printable characters sent since the last carriage return.
  int column() const { return column_; }

 private:
  void Put(std::string& out, unsigned char ch);
  void EndLine(std::string& out);
  bool Limited() const { return width_ != kUnlimitedPrinterWidth; }

  int width_ = 80;
  int column_ = 0;
};

class PrinterStream {
 public:
  explicit PrinterStream(PrinterDevice& device);
  ~PrinterStream();
  PrinterStream(const PrinterStream&) = delete;
  PrinterStream& operator=(const PrinterStream&) = delete;

  // Opens the device on first use. Throws FatalError with the printer's message.
  void PrinterText(std::string_view text, Ending ending = Ending::NewLine);
  // 1 to 255, else FatalError "Illegal function call" at the calling place. Touches neither the
  // column nor the device.
  void SetPrinterWidth(double columns, CallPlace where = CallPlace());
  // Hands what was sent so far to the printer as one finished job (a spooler prints it now);
  // the stream stays open. Nothing happens while it is closed.
  void EndJob();
  // Closes the device if it was opened; sends nothing.
  void Close();
  bool IsOpen() const { return open_; }
  int column() const { return line_.column(); }
  int width() const { return line_.width(); }

 private:
  PrinterDevice& device_;
  bool open_ = false;
  PrinterLine line_;
};

}  // namespace duv
