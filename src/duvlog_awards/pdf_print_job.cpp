#include "duvlog_awards/pdf_print_job.h"

#include <stdexcept>
#include <string>

#include "core/fatal_error.h"
#include "print/cups_printer.h"

namespace duv {

void PrintPdfOnDefaultQueue(const std::string& pdf) {
  try {
    CupsPrinter printer(kJobFollowLimit, kExchangeLimit, PrintDocument{"Awards", "application/pdf"});
    printer.Open();
    printer.Write(pdf);
    printer.EndJob();
    // Followed as the listing's jobs are: a job the queue still holds at the follow's end (a printer
    // that is off keeps it "processing") is not called printed.
    if (const std::string account = printer.Account(); !account.empty())
      throw std::runtime_error("the page is not printed: " + account);
  } catch (const FatalError& e) {
    throw std::runtime_error("the page was not printed: " + e.message());
  }
}

}  // namespace duv
