// duvlog-awards: the station's progress, as tables or as a page with the map of the grid squares.
#include <iostream>
#include <string>
#include <vector>

#include "duvlog_awards/awards_command.h"
#include "duvlog_awards/pdf_print_job.h"

int main(int argc, char** argv) {
  // RunAwardsCommand tells every failure itself, once.
  return duv::RunAwardsCommand(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr,
                               duv::PrintPdfOnDefaultQueue);
}
