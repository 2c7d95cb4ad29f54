/*
 * Turns texts into printer bytes and sends them to a device that is opened on first use.
 * PrinterLine tracks the column and decides where lines end; PrinterStream passes its bytes on and
 * keeps the device's open state. The column carries over from one text to the next and is not
 * reset by EndJob or Close.
 */
#include "screen/printer_stream.h"

#include <cmath>

namespace duv {

namespace {
constexpr unsigned char kCarriageReturn = 13;
constexpr unsigned char kLineFeed = 10;
constexpr unsigned char kBackspace = 8;
}  // namespace

std::string PrinterLine::Render(std::string_view text, Ending ending) {
  std::string out;
  // A text too long for the rest of a started line moves to a new one: at column 70 of 80, 12
  // bytes do not fit in 10. At column 0 it is left to Put to break it.
  if (!text.empty() && Limited() && column_ != 0 && static_cast<int>(text.size()) > width_ - column_)
    EndLine(out);
  for (unsigned char ch : text) Put(out, ch);
  switch (ending) {
    case Ending::NewLine:
      EndLine(out);
      break;
    case Ending::None:
      break;
    case Ending::NextZone:
      if (const auto blanks = BlanksToNextZone(column_, Limited() ? width_ : 0)) {
        for (int i = 0; i < *blanks; ++i) Put(out, ' ');
      } else if (column_ != 0) {
        EndLine(out);
      }
      break;
  }
  return out;
}

void PrinterLine::Put(std::string& out, unsigned char ch) {
  if (ch == kCarriageReturn) {
    EndLine(out);
    return;
  }
  out.push_back(static_cast<char>(ch));
  if (ch == kBackspace) {
    if (column_ > 0) --column_;
  } else if (ch >= 32) {
    ++column_;
    // The line ends as soon as it is full, so a following Ending::NewLine adds an empty line.
    if (Limited() && column_ >= width_) EndLine(out);
  }
}

void PrinterLine::EndLine(std::string& out) {
  out.push_back(static_cast<char>(kCarriageReturn));
  out.push_back(static_cast<char>(kLineFeed));
  column_ = 0;
}

PrinterStream::PrinterStream(PrinterDevice& device) : device_(device) {}

PrinterStream::~PrinterStream() {
  try {
    Close();
  } catch (...) {
    // The program is ending; a device that fails to close has nothing left to report to.
  }
}

void PrinterStream::PrinterText(std::string_view text, Ending ending) {
  if (!open_) {
    device_.Open();
    // Set only after Open returns, so a failed opening is tried again with the next text.
    open_ = true;
  }
  std::string bytes = line_.Render(text, ending);
  if (!bytes.empty()) device_.Write(bytes);
}

void PrinterStream::SetPrinterWidth(double columns, CallPlace where) {
  // The range is checked before rounding so that no value, however large, overflows the conversion.
  const int width = columns > -1 && columns < 256 ? RoundHalfEven(columns) : 0;
  // Not a number fails both comparisons above, becomes 0 and is refused here; 255.5 rounds to 256
  // and is refused too.
  if (width < 1 || width > kUnlimitedPrinterWidth) throw FatalError(Failure::IllegalFunctionCall, where);
  line_.set_width(width);
}

void PrinterStream::EndJob() {
  if (open_) device_.EndJob();
}

void PrinterStream::Close() {
  if (!open_) return;
  // Cleared first, so that if the device throws, the destructor does not close it a second time.
  open_ = false;
  device_.Close();
}

}  // namespace duv
