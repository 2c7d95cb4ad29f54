// The page to the default print queue as one PDF job, followed as the listing's jobs are: until
// the print service reports it printed or the follow limit passes; a job the service refuses,
// stops or aborts is cancelled and reported, never passed off as printed.
#pragma once

#include <string>

namespace duv {

// Throws FatalError naming the failure the listing would report (Device unavailable, Out of
// paper, ...).
void PrintPdfOnDefaultQueue(const std::string& pdf);

}  // namespace duv
