// duvlog-adif: the logbook's companion command for ADIF files.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "adif/adif_command.h"

int main(int argc, char** argv) {
  try {
    return duv::RunAdifCommand(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
  } catch (const std::exception& e) {
    std::cerr << "duvlog-adif: " << e.what() << "\n";
    return duv::adif_exit::kFailed;
  }
}
