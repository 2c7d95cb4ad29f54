#include "duvlog_awards/pdf_print_job.h"

#include <string>

#include "core/fatal_error.h"
#include "print/cups_printer.h"

namespace duv {

void PrintPdfOnDefaultQueue(const std::string& pdf) {
  CupsPrinter printer(kJobFollowLimit, kExchangeLimit, PrintDocument{"Awards", "application/pdf"});
  try {
    printer.Open();
    printer.Write(pdf);
    printer.EndJob();
  } catch (const FatalError& e) {
    // The printer's account names the service by its address, the queue and the job and why; asking
    // for it also cancels a job the service would not cancel when it failed.
    const std::string account = printer.Account();
    throw FatalError(Failure::PageNotSent, "",
                     account.empty() ? e.message() : e.message() + " (" + account + ")");
  }
  // Followed as the listing's jobs are: a job the queue still holds at the follow's end (a printer
  // that is off keeps it "processing") is not called printed.
  if (const std::string account = printer.Account(); !account.empty())
    throw FatalError(Failure::PageNotPrinted, "", account);
}

}  // namespace duv
