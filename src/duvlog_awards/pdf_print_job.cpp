#include "duvlog_awards/pdf_print_job.h"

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
      throw FatalError(Failure::PageNotPrinted, "", account);
  } catch (const FatalError& e) {
    if (e.failure() == Failure::PageNotPrinted) throw;
    throw FatalError(Failure::PageNotSent, "", e.message());
  }
}

}  // namespace duv
