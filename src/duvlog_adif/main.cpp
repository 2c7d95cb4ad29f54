// duvlog-adif: the logbook's companion command for ADIF files.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "duvlog_adif/adif_command.h"

int main(int argc, char** argv) {
  return duv::RunAdifCommand(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr,
                             duv::PosixFiles(), ::isatty(STDERR_FILENO) == 1);
}
