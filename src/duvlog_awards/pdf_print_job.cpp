#include "duvlog_awards/pdf_print_job.h"

#include <stdexcept>

#include "core/fatal_error.h"
#include "print/cups_printer.h"

namespace duv {

void PrintPdfOnDefaultQueue(const std::string& pdf) {
  try {
    CupsPrinter printer(kJobFollowLimit, kExchangeLimit, PrintDocument{"Awards", "application/pdf"});
    printer.Open();
    printer.Write(pdf);
    printer.EndJob();
  } catch (const FatalError& e) {
    throw std::runtime_error("the page was not printed: " + e.message());
  }
}

}  // namespace duv
